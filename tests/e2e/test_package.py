"""The Debian package that `make package` builds, read as apt, dpkg and lintian read it."""

import glob
import os
import shutil
import subprocess
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

from harness import (APP_ID, BUILD, CPACK, INSTALLED_FILES, SETTINGS_TITLE, SETTINGS_TITLE_RU,
                     Session, debian_documents, desktop_entry, manual_page_warnings)

OUT = None
DEB = None


def setUpModule():
    global OUT, DEB
    OUT = tempfile.mkdtemp(prefix="lexaro-e2e-package-")
    subprocess.run([CPACK, "--config", os.path.join(BUILD, "CPackConfig.cmake"), "-B", OUT],
                   check=True, stdout=subprocess.DEVNULL)
    [DEB] = glob.glob(os.path.join(OUT, "*.deb"))


def tearDownModule():
    shutil.rmtree(OUT, True)


def member_bytes(path):
    tar = subprocess.run(["dpkg-deb", "--fsys-tarfile", DEB], check=True,
                         capture_output=True).stdout
    return subprocess.run(["tar", "-xO", f"./{path}"], input=tar, check=True,
                          capture_output=True).stdout


class Package(unittest.TestCase):

    def field(self, name):
        return subprocess.run(["dpkg-deb", "--field", DEB, name], check=True,
                              capture_output=True, text=True).stdout.strip()

    def member(self, path):
        return member_bytes(path).decode()

    def test_control_names_the_package_its_section_and_the_wxwidgets_gtk_runtime(self):
        arch = subprocess.run(["dpkg", "--print-architecture"], check=True, capture_output=True,
                              text=True).stdout.strip()
        self.assertEqual(os.path.basename(DEB), f"lexaro_{self.field('Version')}_{arch}.deb")
        self.assertEqual(self.field("Package"), "lexaro")
        self.assertEqual(self.field("Architecture"), arch)
        self.assertEqual(self.field("Section"), "education")
        self.assertRegex(self.field("Maintainer"), r"^Quendale <[^@>]+@[^>]+>$")
        self.assertTrue(self.field("Description"))
        depends = {item.split()[0] for item in self.field("Depends").split(",")}
        self.assertLessEqual({"libwxgtk3.2-1", "libwxbase3.2-1", "libc6"}, depends)
        # The toolkit's own texts in the user's language.
        self.assertEqual(self.field("Recommends"), "wx3.2-i18n")

        metainfo = ElementTree.fromstring(self.member(f"usr/share/metainfo/{APP_ID}.metainfo.xml"))
        self.assertEqual(metainfo.find("releases/release").get("version"), self.field("Version"),
                         "the metadata's release is the packaged one")

    def test_it_installs_the_program_and_its_files_under_usr_with_a_launcher_for_usr(self):
        listing = subprocess.run(["dpkg-deb", "--contents", DEB], check=True,
                                 capture_output=True, text=True).stdout.splitlines()
        files = {line.split()[-1].removeprefix("./") for line in listing if not line.startswith("d")}
        self.assertEqual(files, {f"usr/{path}" for path in INSTALLED_FILES})
        entry = desktop_entry(self.member(f"usr/share/applications/{APP_ID}.desktop"))
        self.assertEqual((entry["Exec"], entry["Path"]), ("/usr/bin/lexaro", "/usr/share/lexaro"))

    def test_it_holds_the_copyright_file_changelog_and_manual_page_as_debian_wants_them(self):
        debian_documents(self, lambda path: member_bytes(f"usr/{path}"))
        page = os.path.join(OUT, "lexaro.1.gz")
        with open(page, "wb") as f:
            f.write(member_bytes("usr/share/man/man1/lexaro.1.gz"))
        self.assertEqual(manual_page_warnings(page), "")

    def test_lintian_finds_no_error_and_no_warning_and_only_the_justified_override_applies(self):
        result = subprocess.run(["lintian", "--show-overrides", DEB], capture_output=True,
                                text=True)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        lines = result.stdout.splitlines()
        self.assertEqual([line for line in lines if line[:2] in ("E:", "W:")], [])
        self.assertEqual([line for line in lines if line.startswith("O:")],
                         ["O: lexaro: national-encoding [usr/share/lexaro/default.dat]"])


class UnpackedPackage(Session):
    """The package's tree unpacked in a folder of its own, far from /usr."""

    def setUp(self):
        super().setUp()
        tree = tempfile.mkdtemp(prefix="lexaro-e2e-unpacked-")
        self.addCleanup(shutil.rmtree, tree, True)
        subprocess.run(["dpkg-deb", "--extract", DEB, tree], check=True)
        self.program = os.path.join(tree, "usr/bin/lexaro")
        self.card = os.path.join(tree, "usr/libexec/lexaro/lexaro-card")

    def test_its_program_finds_its_own_russian_texts(self):
        if os.path.exists("/usr/share/locale/ru/LC_MESSAGES/lexaro.mo"):
            self.skipTest("the package is installed: its catalogue under /usr would be found too")
        self.use_russian_locale()
        result = self.command("--next")
        self.assertEqual((result.returncode, result.stderr), (1, "Lexaro не запущен\n"))
        self.assertEqual(self.settings_title(), SETTINGS_TITLE_RU)

    def test_in_the_c_locale_its_texts_are_english(self):
        self.assertEqual(self.settings_title(), SETTINGS_TITLE)
        # bin/lexaro became the package's own card.
        self.assertEqual(os.readlink(f"/proc/{self.processes[-1].pid}/exe"), self.card)


if __name__ == "__main__":
    unittest.main()
