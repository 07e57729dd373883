"""The Debian package that `make package` builds, read as apt and dpkg read it."""

import glob
import os
import shutil
import subprocess
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

from harness import APP_ID, BUILD, CPACK, INSTALLED_FILES, desktop_entry


class Package(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.out = tempfile.mkdtemp(prefix="lexaro-e2e-package-")
        subprocess.run([CPACK, "--config", os.path.join(BUILD, "CPackConfig.cmake"), "-B", cls.out],
                       check=True, stdout=subprocess.DEVNULL)
        [cls.deb] = glob.glob(os.path.join(cls.out, "*.deb"))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.out, True)

    def field(self, name):
        return subprocess.run(["dpkg-deb", "--field", self.deb, name], check=True,
                              capture_output=True, text=True).stdout.strip()

    def member(self, path):
        tar = subprocess.run(["dpkg-deb", "--fsys-tarfile", self.deb], check=True,
                             capture_output=True).stdout
        return subprocess.run(["tar", "-xO", f"./{path}"], input=tar, check=True,
                              capture_output=True).stdout.decode()

    def test_control_names_the_package_its_section_and_the_wxwidgets_gtk_runtime(self):
        arch = subprocess.run(["dpkg", "--print-architecture"], check=True, capture_output=True,
                              text=True).stdout.strip()
        self.assertEqual(os.path.basename(self.deb), f"lexaro_{self.field('Version')}_{arch}.deb")
        self.assertEqual(self.field("Package"), "lexaro")
        self.assertEqual(self.field("Architecture"), arch)
        self.assertEqual(self.field("Section"), "education")
        self.assertRegex(self.field("Maintainer"), r"^Quendale <[^@>]+@[^>]+>$")
        self.assertTrue(self.field("Description"))
        depends = {item.split()[0] for item in self.field("Depends").split(",")}
        self.assertLessEqual({"libwxgtk3.2-1", "libwxbase3.2-1", "libc6"}, depends)

        metainfo = ElementTree.fromstring(self.member(f"usr/share/metainfo/{APP_ID}.metainfo.xml"))
        self.assertEqual(metainfo.find("releases/release").get("version"), self.field("Version"),
                         "the metadata's release is the packaged one")

    def test_it_installs_the_program_and_its_files_under_usr_with_a_launcher_for_usr(self):
        listing = subprocess.run(["dpkg-deb", "--contents", self.deb], check=True,
                                 capture_output=True, text=True).stdout.splitlines()
        files = {line.split()[-1].removeprefix("./") for line in listing if not line.startswith("d")}
        self.assertEqual(files, {f"usr/{path}" for path in INSTALLED_FILES})
        entry = desktop_entry(self.member(f"usr/share/applications/{APP_ID}.desktop"))
        self.assertEqual((entry["Exec"], entry["Path"]), ("/usr/bin/lexaro", "/usr/share/lexaro"))


if __name__ == "__main__":
    unittest.main()
