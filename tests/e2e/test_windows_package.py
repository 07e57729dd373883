"""The Windows zip that `make package-windows` builds, as a user unpacks it."""

import os
import shutil
import subprocess
import tempfile
import unittest
import zipfile

from harness import BUILD, CPACK

HERE = os.path.dirname(os.path.abspath(__file__))


class WindowsZip(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.out = tempfile.mkdtemp(prefix="lexaro-e2e-zip-")
        subprocess.run([CPACK, "--config", os.path.join(BUILD, "CPackConfig.cmake"), "-B",
                        cls.out], check=True, stdout=subprocess.DEVNULL)
        [name] = [n for n in os.listdir(cls.out) if n.endswith(".zip")]
        cls.zip = zipfile.ZipFile(os.path.join(cls.out, name))

    @classmethod
    def tearDownClass(cls):
        cls.zip.close()
        shutil.rmtree(cls.out, True)

    def test_it_holds_the_programs_their_translations_the_toolkits_and_the_licence(self):
        files = {name for name in self.zip.namelist() if not name.endswith("/")}
        self.assertEqual(files, {"lexaro.exe", "lexaro-import.exe", "default.dat", "README.txt", "LICENSE.txt",
                                 "ru/lexaro.mo", "ru/wxstd-3.2.mo"})
        for catalogue in ("ru/lexaro.mo", "ru/wxstd-3.2.mo"):
            # A compiled catalogue begins with its magic number.
            self.assertEqual(self.zip.read(catalogue)[:4], b"\xde\x12\x04\x95", catalogue)

    def test_the_licence_is_the_projects_with_windows_line_ends(self):
        with open(os.path.join(HERE, "../../LICENSE"), encoding="utf-8") as f:
            licence = f.read()
        self.assertEqual(self.zip.read("LICENSE.txt").decode(), licence.replace("\n", "\r\n"))


if __name__ == "__main__":
    unittest.main()
