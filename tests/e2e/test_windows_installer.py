"""The Windows installer under Wine: installed silently for the user, the card
started from its Start-menu shortcut, installed again over itself and by
other builds, removed again, and the start at login it offers.

Every test leaves the shared Wine prefix without a copy of the program. Each
upgrade is tried over a first install: Wine removes the replaced copy after
registering its successor, and with it the upgrade code's registration that
they share, so that a third package no longer finds the second.
"""

import hashlib
import os
import re
import shutil
import subprocess
import tempfile
import unittest

from wine import PREFIX, WineSession

HERE = os.path.dirname(os.path.abspath(__file__))
BUILD = os.path.join(HERE, "../../build-windows")
VERSION = os.environ.get("LEXARO_VERSION", "2.0")
MSI = os.environ.get("LEXARO_MSI", os.path.join(BUILD, f"lexaro-{VERSION}-x64.msi"))
# The files the install rules lay out, from which the package was built.
STAGE = os.environ.get("LEXARO_MSI_STAGE", os.path.join(BUILD, "msi-stage"))
MAKE_MSI = os.path.join(HERE, "../../packaging/windows/make-msi.sh")
ICON = os.path.join(HERE, "../../src/card/lexaro.ico")

# Windows keeps a per-user program's entry under HKCU, Wine under HKLM.
UNINSTALL_KEYS = [r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall",
                  r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall"]
# Where Windows Installer registers what it installed for this user alone.
USER_PRODUCTS_KEY = r"HKCU\Software\Microsoft\Installer\Products"
SHELL_FOLDERS_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders"
SHORTCUT = "Lexaro.lnk"
# The card at its default place and size: a message box stands in its place
# when no dictionary is found.
CENTRED_CARD = ((1280 - 250) // 2, (1024 - 75) // 2, 250, 75)


def higher_version(version):
    """The version with its third field one up (Windows Installer compares three)."""
    fields = (version.split(".") + ["0", "0"])[:3]
    fields[2] = str(int(fields[2]) + 1)
    return ".".join(fields)


def file_digests(folder):
    """{path inside folder: SHA-256} of every file below folder."""
    digests = {}
    for root, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(root, name)
            with open(path, "rb") as f:
                digests[os.path.relpath(path, folder)] = hashlib.sha256(f.read()).hexdigest()
    return digests


class WindowsInstaller(WineSession):

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        if not os.path.isfile(MSI):
            raise RuntimeError(f"no installer at {MSI}: build the target msi first")

    def setUp(self):
        super().setUp()
        self.scratch = tempfile.mkdtemp(prefix="lexaro-e2e-msi-")
        self.addCleanup(shutil.rmtree, self.scratch, True)
        self.install_dir = os.path.join(self.unix_path(self.shell_folder("Local AppData")),
                                        "Programs", "Lexaro")
        # What a test left there of its own, once the program is gone.
        self.addCleanup(shutil.rmtree, self.install_dir, True)
        # Runs while Wine still serves (cleanups run last in, first out).
        self.addCleanup(self.remove_every_copy)
        # Started from here, the program would find no dictionary: it finds
        # one only in the folder its shortcut names.
        os.remove(os.path.join(self.work, "default.dat"))

    # Wine, msiexec and the registry

    def wine(self, *args):
        return subprocess.run(["wine", *args], env=self.env, capture_output=True, text=True,
                              timeout=180)

    def msiexec(self, *args):
        """msiexec without a user interface; its exit status (0 when it succeeded)."""
        return subprocess.run(["wine", "msiexec", *args, "/qn"], env=self.env,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                              timeout=180).returncode

    def registry(self, key):
        """{key: {value name: data}} for the key and every key below it."""
        keys = {}
        values = None
        for line in self.wine("reg", "query", key, "/s").stdout.splitlines():
            if line.startswith("HKEY_"):
                values = keys.setdefault(line.strip(), {})
                continue
            match = re.match(r"^    (.+?)    (REG_\w+)(?:    (.*))?$", line)
            if match and values is not None:
                values[match[1]] = match[3] or ""
        return keys

    def shell_folder(self, name):
        """A folder of the user's profile as Explorer has it, a Windows path."""
        out = self.wine("reg", "query", SHELL_FOLDERS_KEY, "/v", name).stdout
        match = re.search(r"^    \S.*?    REG_SZ    (.+)$", out, re.MULTILINE)
        self.assertIsNotNone(match, f"no shell folder {name}: {out}")
        return match[1].strip()

    def unix_path(self, windows_path):
        """A path on drive C:, which Wine keeps in the prefix's drive_c: no
        Wine program asked (winepath failed now and then between installs)."""
        drive, _, rest = windows_path.partition(":\\")
        self.assertEqual(drive.upper(), "C", windows_path)
        return os.path.join(PREFIX, "drive_c", *rest.split("\\"))

    def shortcut(self, folder):
        """The shortcut Lexaro in a shell folder (Programs, StartUp), a Unix path."""
        return os.path.join(self.unix_path(self.shell_folder(folder)), SHORTCUT)

    def copies(self):
        """The installed-apps entries named Lexaro: {product code: their values}."""
        entries = {}
        for root in UNINSTALL_KEYS:
            for key, values in self.registry(root).items():
                if values.get("DisplayName") == "Lexaro":
                    entries[key.rsplit("\\", 1)[1]] = values
        return entries

    def user_products(self):
        """The products Windows Installer registered for this user, by ProductName."""
        return {values["ProductName"]: values
                for values in self.registry(USER_PRODUCTS_KEY).values()
                if "ProductName" in values}

    def remove_every_copy(self):
        for product_code in self.copies():
            self.msiexec("/x", product_code)

    def build_package(self, version, stage=STAGE):
        """A package of the staged files with a product code of its own."""
        path = os.path.join(self.scratch, f"lexaro-{version}-x64.msi")
        subprocess.run([MAKE_MSI, stage, version, path], check=True, capture_output=True,
                       timeout=180)
        return path

    # The program

    def start_through(self, shortcut_folder):
        """Starts the program as Explorer does, through a shortcut Lexaro, from
        a folder without a dictionary; returns the card."""
        link = self.shell_folder(shortcut_folder) + "\\" + SHORTCUT
        started = subprocess.run(["wine", "cmd", "/c", "start", "", link], cwd=self.work,
                                 env=self.env, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL, timeout=60)
        self.assertEqual(started.returncode, 0)
        [card] = self.wait_windows()
        self.assertEqual(self.geometry(card), CENTRED_CARD,
                         "the card, with the sample dictionary of the install folder")
        return card

    def close_and_wait_for_the_save(self, card):
        self.close_card(card)
        self.wait_for(lambda: not self.windows() and os.path.exists(self.config_path),
                      timeout=self.timeout, message="the card did not close and save")
        self.assertIn(self.config_text("FileName=default.dat\n"), self.read_config())

    # Checks

    def assert_one_copy(self, version):
        """Exactly one copy of the given version, with every staged file in place."""
        [(product_code, entry)] = self.copies().items()
        self.assertEqual(entry["DisplayVersion"], version)
        self.assertEqual(entry["Publisher"], "Quendale")
        self.assertEqual(file_digests(self.install_dir), file_digests(STAGE))
        self.assertTrue(os.path.isfile(self.shortcut("Programs")))
        return product_code

    def test_the_package_asks_for_no_administrator_rights(self):
        summary = subprocess.run(["msiinfo", "suminfo", MSI], capture_output=True, text=True,
                                 check=True).stdout
        # msiinfo names the word count "Source"; its bit 8 spares the elevation prompt.
        word_count = int(re.search(r"^Source: (\d+)", summary, re.MULTILINE)[1])
        self.assertEqual(word_count & 8, 8)
        properties = subprocess.run(["msiinfo", "export", MSI, "Property"], capture_output=True,
                                    text=True, check=True).stdout
        # Without ALLUSERS the package installs for the user who starts it.
        self.assertNotRegex(properties, r"(?m)^ALLUSERS\t")
        self.assertRegex(properties, rf"(?m)^ProductVersion\t{re.escape(VERSION)}\r?$")

    def test_install_start_install_again_upgrade_and_uninstall(self):
        # A silent install, for this user alone, into the user's programs folder.
        self.assertEqual(self.msiexec("/i", MSI), 0)
        first = self.assert_one_copy(VERSION)
        self.assertIn("lexaro.exe", file_digests(self.install_dir))
        self.assertFalse(os.path.exists(self.shortcut("StartUp")), "no start at login unasked")
        product = self.user_products()["Lexaro"]
        with open(self.unix_path(product["ProductIcon"]), "rb") as shown, \
                open(ICON, "rb") as icon:
            self.assertEqual(shown.read(), icon.read(), "the installed-apps entry's icon")

        # The Start-menu shortcut starts the card in the install folder.
        card = self.start_through("Programs")
        self.close_and_wait_for_the_save(card)
        settings = self.read_config()

        # Over itself: one copy, the same.
        self.assertEqual(self.msiexec("/i", MSI), 0)
        self.assertEqual(self.assert_one_copy(VERSION), first)

        # A newer version replaces it.
        newer = higher_version(VERSION)
        newer_msi = self.build_package(newer)
        self.assertEqual(self.msiexec("/i", newer_msi), 0)
        self.assertNotEqual(self.assert_one_copy(newer), first)
        self.assertFalse(os.path.exists(self.shortcut("StartUp")))

        # A dictionary the user keeps in the install folder.
        own_dictionary = os.path.join(self.install_dir, "mine.dat")
        with open(own_dictionary, "wb") as f:
            f.write(b"word\t\xf1\xeb\xee\xe2\xee\r\n")

        # The uninstall takes the program's files, its shortcut and its entry,
        # and leaves the settings and the user's dictionary alone.
        self.assertEqual(self.msiexec("/x", newer_msi), 0)
        self.assertEqual(self.copies(), {})
        self.assertNotIn("Lexaro", self.user_products())
        self.assertEqual(os.listdir(self.install_dir), ["mine.dat"])
        self.assertFalse(os.path.exists(self.shortcut("Programs")))
        self.assertEqual(self.read_config(), settings)

    def test_a_rebuild_of_the_same_version_replaces_the_installed_copy(self):
        self.assertEqual(self.msiexec("/i", MSI), 0)
        first = self.assert_one_copy(VERSION)
        self.assertEqual(self.msiexec("/i", self.build_package(VERSION)), 0)
        self.assertNotEqual(self.assert_one_copy(VERSION), first)

    def test_an_older_version_does_not_install_over_a_newer_one(self):
        newer = higher_version(VERSION)
        self.assertEqual(self.msiexec("/i", self.build_package(newer)), 0)
        installed = self.assert_one_copy(newer)
        self.assertNotEqual(self.msiexec("/i", MSI), 0)
        self.assertEqual(self.assert_one_copy(newer), installed)

    def test_files_in_folders_below_the_install_folder_come_and_go(self):
        # As translations would lie: two folders down, and none beside them.
        stage = os.path.join(self.scratch, "stage")
        shutil.copytree(STAGE, stage)
        catalogue = os.path.join("locale", "ru", "LC_MESSAGES", "lexaro.mo")
        os.makedirs(os.path.dirname(os.path.join(stage, catalogue)))
        with open(os.path.join(stage, catalogue), "wb") as f:
            f.write(b"\xde\x12\x04\x95")
        package = self.build_package(VERSION, stage)
        self.assertEqual(self.msiexec("/i", package), 0)
        self.assertEqual(file_digests(self.install_dir), file_digests(stage))
        self.assertEqual(self.msiexec("/x", package), 0)
        self.assertFalse(os.path.exists(self.install_dir))

    def test_autostart_1_adds_a_startup_shortcut_that_starts_the_card(self):
        self.assertEqual(self.msiexec("/i", MSI, "AUTOSTART=1"), 0)
        self.assert_one_copy(VERSION)
        self.assertTrue(os.path.isfile(self.shortcut("StartUp")))
        card = self.start_through("StartUp")
        self.close_and_wait_for_the_save(card)

        # Over the installed copy, AUTOSTART=0 and AUTOSTART=1 turn it off and on.
        self.assertEqual(self.msiexec("/i", MSI, "AUTOSTART=0"), 0)
        self.assertFalse(os.path.exists(self.shortcut("StartUp")))
        self.assert_one_copy(VERSION)
        self.assertEqual(self.msiexec("/i", MSI, "AUTOSTART=1"), 0)
        self.assertTrue(os.path.isfile(self.shortcut("StartUp")))

        # The uninstall takes both shortcuts and the whole install folder.
        self.assertEqual(self.msiexec("/x", MSI), 0)
        self.assertEqual(self.copies(), {})
        self.assertFalse(os.path.exists(self.shortcut("StartUp")))
        self.assertFalse(os.path.exists(self.shortcut("Programs")))
        self.assertFalse(os.path.exists(self.install_dir))
        self.assertTrue(os.path.isfile(self.config_path), "the settings stay")


if __name__ == "__main__":
    unittest.main()
