"""The Windows executable as it is shipped: one 64-bit program, nothing beside it."""

import os
import re
import subprocess
import unittest

from wine import EXE

VERSION = os.environ.get("LEXARO_VERSION", "2.0")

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

    def resources(self):
        return subprocess.run(["x86_64-w64-mingw32-windres", "-i", EXE, "-O", "rc"],
                              capture_output=True, text=True, check=True).stdout

    def test_it_carries_its_icon_and_the_controls_manifest(self):
        resources = self.resources()
        # Explorer shows the first icon in name order.
        icons = re.findall(r'(?m)^"(\w+)" 14 /\* RT_GROUP_ICON \*/', resources)
        self.assertEqual(icons[:1], ["LEXARO"])
        self.assertRegex(resources, r"(?m)^1 24 /\* RT_MANIFEST \*/")
        self.assertIn("Microsoft.Windows.Common-Controls", resources)

    def test_its_manifest_names_a_64_bit_program_that_uses_the_common_controls(self):
        with open(EXE, "rb") as f:
            manifests = re.findall(rb"(?s)<assembly\b.*?</assembly>", f.read())
        self.assertEqual(len(manifests), 1)
        identities = [dict(re.findall(r'(\w+)="([^"]*)"', attributes))
                      for attributes in re.findall(r'(?s)<assemblyIdentity\s(.*?)/>',
                                                   manifests[0].decode())]
        program, controls = identities
        self.assertEqual(program["processorArchitecture"], "amd64")
        self.assertEqual(program["name"], "Quendale.Lexaro")
        self.assertEqual(program["version"], ".".join((VERSION.split(".") + ["0"] * 4)[:4]))
        self.assertEqual(controls["name"], "Microsoft.Windows.Common-Controls")
        self.assertEqual(controls["version"], "6.0.0.0")

    def test_it_carries_its_version_product_and_company(self):
        resources = self.resources()
        [block] = re.findall(r"(?ms)^1 VERSIONINFO$.*?^END$", resources)
        # Windows compares four numbers: the version, padded with zeros.
        numbers = ", ".join((VERSION.split(".") + ["0"] * 4)[:4])
        self.assertRegex(block, rf"(?m)^ FILEVERSION {numbers}$")
        self.assertRegex(block, rf"(?m)^ PRODUCTVERSION {numbers}$")
        # FILETYPE 1: an application.
        self.assertRegex(block, r"(?m)^ FILETYPE 0x1$")
        strings = dict(re.findall(r'VALUE "(\w+)", "([^"]*)"', block))
        self.assertEqual(strings["ProductName"], "Lexaro")
        self.assertEqual(strings["ProductVersion"], VERSION)
        self.assertEqual(strings["FileVersion"], VERSION)
        self.assertEqual(strings["CompanyName"], "Quendale")
        self.assertEqual(strings["FileDescription"], "Lexaro vocabulary trainer")
        self.assertEqual(strings["OriginalFilename"], "lexaro.exe")
        # US English text in Unicode, as the translation table says.
        self.assertIn('BLOCK "040904B0"', block)
        self.assertRegex(block, r'VALUE "Translation", 0x409, 1200')


if __name__ == "__main__":
    unittest.main()
