"""lexaro-import.exe as it is shipped, run under Wine: a console program with nothing
beside it that converts FreeDict's compressed dictionary (in UTF-8) and a list with a
Cyrillic name (in Windows-1251)."""

import os
import re
import shutil
import subprocess
import tempfile
import unittest

from test_windows_executable import SYSTEM_DLLS
from wine import _wine_env

EXE = os.environ.get("LEXARO_IMPORT_EXE", os.path.join(os.path.dirname(__file__),
                                                       "../../build-windows/lexaro-import.exe"))
FREEDICT = "/usr/share/dictd/freedict-eng-rus.dict.dz"


def windows_path(path):
    """The path as Windows programs name it; names in UTF-8 both ways."""
    return subprocess.run(["winepath", "-w", path], env=_wine_env({"LANG": "C.UTF-8"}),
                          capture_output=True, encoding="utf-8", check=True).stdout.strip()


class WindowsImport(unittest.TestCase):

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="lexaro-e2e-import-")
        self.addCleanup(shutil.rmtree, self.folder, True)

    def run_exe(self, *args):
        result = subprocess.run(["wine", EXE, *args], env=_wine_env({"LANG": "C.UTF-8"}),
                                capture_output=True, timeout=120)
        return result.returncode, result.stdout.decode(errors="replace"), result.stderr

    def test_it_is_a_64_bit_console_program_needing_no_library_but_the_systems_own(self):
        headers = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", EXE], capture_output=True,
                                 text=True, check=True).stdout
        self.assertIn("file format pei-x86-64", headers)
        self.assertRegex(headers, r"Subsystem\s+00000003\s+\(Windows CUI\)")
        imported = {name.lower() for name in re.findall(r"DLL Name: (\S+)", headers)}
        self.assertEqual(imported - SYSTEM_DLLS, set(), "zlib is linked in, not beside it")
        # The toolkit's base alone is linked in: none of the libraries that
        # draw windows and controls, which the card imports.
        self.assertEqual(imported & {"gdi32.dll", "comctl32.dll", "comdlg32.dll", "uxtheme.dll",
                                     "oleacc.dll", "winspool.drv"}, set())

    def test_it_converts_freedict_from_its_compressed_articles(self):
        out = os.path.join(self.folder, "eng-rus.dat")
        status, _, err = self.run_exe(windows_path(FREEDICT), "-o", windows_path(out))
        self.assertEqual(status, 0, err)
        with open(out, "rb") as f:
            data = f.read()
        self.assertTrue(data.startswith(b"\xef\xbb\xbf"))
        lines = data[3:].decode("utf-8").split("\r\n")
        self.assertEqual(lines[0], "# Made by lexaro-import from freedict-eng-rus.dict.dz")
        self.assertEqual(len(lines[1:-1]), 1693)
        self.assertIn("Addis Ababa\tАддис\u2010Абеба", lines)
        self.assertIn("zoo\tзоопарк", lines)

        status, report, _ = self.run_exe("--check", windows_path(out))
        self.assertEqual(status, 0)
        self.assertIn("encoding: UTF-8 (with a byte-order mark)", report)
        self.assertIn("pairs: 1693", report)

    def test_a_list_with_a_cyrillic_name_is_found_and_named_in_windows_1251(self):
        source = os.path.join(self.folder, "слова.txt")
        with open(source, "w", encoding="utf-8") as f:
            f.write("\ufeffcat\tкот\nИгра\tgame\n")
        out = os.path.join(self.folder, "out.dat")
        status, _, err = self.run_exe("--output-encoding", "windows-1251", windows_path(source),
                                      "-o", windows_path(out))
        self.assertEqual(status, 0, err)
        with open(out, "rb") as f:
            self.assertEqual(f.read(), "# Made by lexaro-import from слова.txt\r\ncat\tкот\r\n"
                                       "Игра\tgame\r\n".encode("cp1251"))


if __name__ == "__main__":
    unittest.main()
