"""The Windows executable as it is shipped: one 64-bit program, nothing beside it."""

import re
import subprocess
import unittest

from wine import EXE

# What every Windows installation has; anything else would have to ship
# beside the program.
SYSTEM_DLLS = {"advapi32.dll", "comctl32.dll", "comdlg32.dll", "gdi32.dll", "kernel32.dll",
               "msvcrt.dll", "ole32.dll", "oleacc.dll", "oleaut32.dll", "shell32.dll",
               "shlwapi.dll", "user32.dll", "uxtheme.dll", "version.dll", "winspool.drv"}


class WindowsExecutable(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.headers = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", EXE],
                                     capture_output=True, text=True, check=True).stdout

    def test_it_is_a_64_bit_windows_gui_program(self):
        self.assertIn("file format pei-x86-64", self.headers)
        self.assertRegex(self.headers, r"Subsystem\s+00000002\s+\(Windows GUI\)")

    def test_it_needs_no_library_but_the_systems_own(self):
        imported = {name.lower() for name in re.findall(r"DLL Name: (\S+)", self.headers)}
        self.assertIn("user32.dll", imported)
        self.assertEqual(imported - SYSTEM_DLLS, set())

    def test_it_carries_its_icon_and_the_controls_manifest(self):
        resources = subprocess.run(["x86_64-w64-mingw32-windres", "-i", EXE, "-O", "rc"],
                                   capture_output=True, text=True, check=True).stdout
        # Explorer shows the first icon in name order.
        icons = re.findall(r'(?m)^"(\w+)" 14 /\* RT_GROUP_ICON \*/', resources)
        self.assertEqual(icons[:1], ["LEXARO"])
        self.assertRegex(resources, r"(?m)^1 24 /\* RT_MANIFEST \*/")
        self.assertIn("Microsoft.Windows.Common-Controls", resources)


if __name__ == "__main__":
    unittest.main()
