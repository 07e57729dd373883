"""The program as `cmake --install` lays it out, found and started as a desktop does."""

import configparser
import os
import shutil
import subprocess
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

from harness import (APP_ID, BUILD, CMAKE, CONFIG_NAME, ICON_SIZES, INSTALLED_FILES,
                     SETTINGS_TITLE_RU, Session, debian_documents, desktop_entry,
                     manual_page_warnings)
from images import read_png, render_svg

PREFIX = None


def setUpModule():
    global PREFIX
    PREFIX = tempfile.mkdtemp(prefix="lexaro-e2e-prefix-")
    subprocess.run([CMAKE, "--install", BUILD, "--prefix", PREFIX], check=True,
                   stdout=subprocess.DEVNULL)


def tearDownModule():
    shutil.rmtree(PREFIX, True)


def installed(relative):
    return os.path.join(PREFIX, relative)


def launcher():
    with open(installed(f"share/applications/{APP_ID}.desktop"), encoding="utf-8") as f:
        return desktop_entry(f.read())


def assert_card_look(test, size, rows):
    """A black frame around a yellow field, a blue letter left and a red letter right."""
    test.assertEqual((len(rows[0]), len(rows)), (size, size))
    black, yellow = (0, 0, 0), (255, 255, 0)
    ring = rows[0] + rows[-1] + [row[0] for row in rows] + [row[-1] for row in rows]
    test.assertEqual(set(ring), {black}, "the frame runs all round")
    middle = {rows[y][size // 2] for y in range(size // 4, 3 * size // 4)}
    test.assertEqual(middle, {yellow}, "yellow field between the letters")
    blue = [x for row in rows for x, (r, g, b) in enumerate(row) if b > 150 and r < 100 and g < 100]
    red = [x for row in rows for x, (r, g, b) in enumerate(row) if r > 150 and g < 100 and b < 100]
    test.assertTrue(blue and red, "both letters are drawn")
    test.assertLess(max(blue), size / 2, "the blue letter stays left")
    test.assertGreaterEqual(min(red), size / 2, "the red letter stays right")


class InstalledFiles(unittest.TestCase):

    def test_the_prefix_holds_the_program_its_dictionary_launcher_icons_and_metadata(self):
        found = {os.path.relpath(os.path.join(folder, name), PREFIX)
                 for folder, _, names in os.walk(PREFIX) for name in names}
        self.assertEqual(found, INSTALLED_FILES)
        for program in ("bin/lexaro", "libexec/lexaro/lexaro-card"):
            self.assertTrue(os.access(installed(program), os.X_OK), program)

    def test_the_launcher_runs_the_installed_program_in_its_data_folder_and_validates(self):
        entry = launcher()
        self.assertEqual(entry, {
            "Type": "Application",
            "Name": "Lexaro",
            "GenericName": "Vocabulary Trainer",
            "Comment": entry.get("Comment"),
            "Icon": APP_ID,
            "Exec": installed("bin/lexaro"),
            "Path": installed("share/lexaro"),
            "Terminal": "false",
            "Categories": "Education;Languages;",
            "Keywords": entry.get("Keywords"),
            "Actions": "next;toggle;pause;resume;",
            # In Russian from the program's catalogue.
            "Name[ru]": "Lexaro",
            "GenericName[ru]": "Тренажёр словаря",
            "Comment[ru]": entry.get("Comment[ru]"),
            "Keywords[ru]": entry.get("Keywords[ru]"),
        })
        self.assertTrue(entry["Comment"] and entry["Keywords"])
        self.assertTrue(entry["Comment[ru]"] and entry["Keywords[ru]"])
        # The launcher's menu hands commands to the running card.
        parser = configparser.ConfigParser(interpolation=None)
        parser.optionxform = str
        with open(installed(f"share/applications/{APP_ID}.desktop"), encoding="utf-8") as f:
            parser.read_file(f)
        actions = {name: dict(parser[f"Desktop Action {name}"])
                   for name in entry["Actions"].rstrip(";").split(";")}
        self.assertEqual(actions, {
            "next": {"Name": "Next Pair", "Name[ru]": "Следующая пара",
                     "Exec": installed("bin/lexaro") + " --next"},
            "toggle": {"Name": "Show or Hide the Card", "Name[ru]": "Показать или скрыть карточку",
                       "Exec": installed("bin/lexaro") + " --toggle"},
            "pause": {"Name": "Pause", "Name[ru]": "Пауза",
                      "Exec": installed("bin/lexaro") + " --pause"},
            "resume": {"Name": "Resume", "Name[ru]": "Продолжить",
                       "Exec": installed("bin/lexaro") + " --resume"},
        })
        result = subprocess.run(
            ["desktop-file-validate", installed(f"share/applications/{APP_ID}.desktop")],
            capture_output=True, text=True)
        self.assertEqual((result.returncode, result.stdout + result.stderr), (0, ""))

    def test_the_metadata_describe_this_launcher_and_validate_without_remarks(self):
        path = installed(f"share/metainfo/{APP_ID}.metainfo.xml")
        result = subprocess.run(["appstreamcli", "validate", "--no-net", path],
                                capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        remarks = [line for line in result.stdout.splitlines() if line[:2] in ("E:", "W:", "I:")]
        self.assertEqual(remarks, [])

        root = ElementTree.parse(path).getroot()
        self.assertEqual(root.get("type"), "desktop-application")
        self.assertEqual(root.findtext("id"), APP_ID)
        self.assertEqual(root.find("launchable").attrib, {"type": "desktop-id"})
        self.assertEqual(root.findtext("launchable"), f"{APP_ID}.desktop")
        self.assertEqual(root.findtext("provides/binary"), "lexaro")
        self.assertTrue(root.findtext("summary"))
        self.assertTrue(root.findall("description/p"))
        self.assertEqual(root.find("content_rating").get("type"), "oars-1.1")
        [release] = root.findall("releases/release")
        self.assertTrue(release.get("version") and release.get("date"))

    def test_the_copyright_file_changelog_and_lintian_overrides_are_as_debian_wants_them(self):
        def read(path):
            with open(installed(path), "rb") as f:
                return f.read()
        debian_documents(self, read)

    def test_the_manual_page_renders_without_a_warning_and_tells_what_a_user_needs(self):
        page = installed("share/man/man1/lexaro.1.gz")
        self.assertEqual(manual_page_warnings(page), "")
        text = subprocess.run(["man", "-l", page], capture_output=True, check=True,
                              env={"PATH": os.environ.get("PATH", "/usr/bin:/bin"),
                                   "LC_ALL": "C.UTF-8", "MANWIDTH": "1000"}).stdout.decode()
        for section in ("NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "EXIT STATUS",
                        "MOUSE AND MENU", "DICTIONARY FORMAT", "FILES", "ENVIRONMENT",
                        "STARTING AT LOGIN"):
            self.assertRegex(text, f"(?m)^{section}$")
        for option in ("next", "known", "again", "show", "hide", "toggle", "pause", "resume",
                       "quit", "help", "version"):
            self.assertRegex(text, rf"(?m)^ +(--\w+, )?--{option}\b", "an option not told")
        for told in ("XDG_RUNTIME_DIR", "/usr/libexec/lexaro/lexaro-card", "Drag the card",
                     "Double click",
                     "Settings", "About", "Start or Stop", "Show or Hide", "Close",
                     "Windows-1251", "a tab character", "are comments", "LF, CR LF or CR",
                     "~/.Lexaro v2.0", "/etc/Lexaro v2.conf", "default.dat",
                     "/usr/share/lexaro/default.dat", "GDK_BACKEND", "X11", "HOME",
                     "~/.config/autostart", f"/usr/share/applications/{APP_ID}.desktop"):
            self.assertIn(told, text)

    def test_every_icon_is_the_card_at_its_size(self):
        for size in ICON_SIZES:
            with self.subTest(size=size):
                width, height, rows = read_png(
                    installed(f"share/icons/hicolor/{size}x{size}/apps/{APP_ID}.png"))
                self.assertEqual((width, height), (size, size))
                assert_card_look(self, size, rows)
        svg = installed(f"share/icons/hicolor/scalable/apps/{APP_ID}.svg")
        for size in (32, 256):
            with self.subTest(svg=size):
                _, _, rows = render_svg(svg, size)
                assert_card_look(self, size, rows)


class InstalledProgram(Session):

    def test_started_by_its_launcher_it_shows_the_card_with_the_shipped_dictionary(self):
        entry = launcher()
        # gio starts a launcher as the desktop's menus do: Exec in the Path folder.
        subprocess.run(["gio", "launch", installed(f"share/applications/{APP_ID}.desktop")],
                       env=self.env, check=True, timeout=10)
        [card] = self.wait_windows()
        pid = int(self.xdotool("getwindowpid", str(card)))
        self.addCleanup(self.kill, pid)
        # Exec, the launcher, became the installed card and kept its name.
        self.assertEqual(os.readlink(f"/proc/{pid}/exe"), installed("libexec/lexaro/lexaro-card"))
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            self.assertEqual(f.read(), entry["Exec"].encode() + b"\0")
        self.assertEqual(os.readlink(f"/proc/{pid}/cwd"), entry["Path"])
        self.assertEqual(self.geometry(card), ((1280 - 250) // 2, (1024 - 75) // 2, 250, 75))

        # The installed launcher reaches the card it started.
        self.program = entry["Exec"]
        result = self.command("--quit")
        self.assertEqual((result.returncode, result.stdout + result.stderr), (0, ""))
        self.wait_for(lambda: not self.running(pid), message="the program did not end")
        with open(os.path.join(self.home, CONFIG_NAME), encoding="utf-8") as f:
            self.assertIn("FileName=default.dat\n", f.read())

    def test_the_installed_program_finds_its_russian_texts_in_its_own_tree(self):
        self.use_russian_locale()
        self.program = installed("bin/lexaro")
        result = self.command("--next")
        self.assertEqual((result.returncode, result.stderr), (1, "Lexaro не запущен\n"))
        self.assertEqual(self.settings_title(), SETTINGS_TITLE_RU)

    @staticmethod
    def running(pid):
        # The launcher's child is nobody's to reap here, so an ended one may linger as a zombie.
        try:
            with open(f"/proc/{pid}/stat") as f:
                return f.read().rpartition(")")[2].split()[0] != "Z"
        except FileNotFoundError:
            return False

    @staticmethod
    def kill(pid):
        try:
            os.kill(pid, 9)
        except ProcessLookupError:
            pass


if __name__ == "__main__":
    unittest.main()
