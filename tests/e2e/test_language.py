"""The program's language and its home folder, as the user's locale sets them.

The program here is the one in the build folder, as `make run` starts it: its
catalogues lie beside it there, and the tests start it from another folder.
"""

import os
import unittest

from harness import (CONFIG_NAME, LOCK_NAME, SETTINGS_TITLE, SETTINGS_TITLE_RU, Session,
                     missing_locale)


class Language(Session):

    def assert_command_line_says(self, not_running, unknown_option):
        """What `lexaro --next` says with no card running, and `lexaro --bogus`."""
        result = self.command("--next")
        self.assertEqual((result.returncode, result.stderr), (1, not_running + "\n"))
        result = self.command("--bogus")
        self.assertEqual(result.returncode, 2)
        self.assertEqual(result.stderr.splitlines()[0], f"lexaro: {unknown_option} --bogus")

    def test_a_russian_locale_gives_the_russian_texts(self):
        self.use_russian_locale()
        self.assert_command_line_says("Lexaro не запущен", "неизвестный параметр")
        self.assertEqual(self.settings_title(), SETTINGS_TITLE_RU)

    def test_the_c_locale_gives_the_english_texts(self):
        # LANGUAGE counts only outside the C locale, as gettext has it.
        base = {name: value for name, value in self.env.items() if name != "LANG"}
        for env in ({"LANG": "C.UTF-8"}, {"LC_ALL": "C", "LANGUAGE": "ru"}, {}):
            with self.subTest(env=env):
                self.env = {**base, **env}
                self.assert_command_line_says("Lexaro is not running", "unknown option")
                self.assertEqual(self.settings_title(), SETTINGS_TITLE)
                for proc in self.processes:
                    proc.kill()
                    proc.communicate()
                self.processes.clear()

    def test_a_russian_locale_the_system_lacks_starts_the_card_in_english(self):
        self.env.update(missing_locale())
        self.assert_command_line_says("Lexaro is not running", "unknown option")
        self.assertEqual(self.settings_title(), SETTINGS_TITLE)


class CyrillicHome(Session):
    """A HOME whose name is not ASCII holds the configuration file and the lock."""

    def check_home(self):
        self.home = os.path.join(self.home, "Домашняя папка")
        os.mkdir(self.home)
        self.env["HOME"] = self.home
        proc = self.start()
        [card] = self.wait_windows()
        self.assertTrue(os.path.exists(os.path.join(self.home, LOCK_NAME)),
                        "the instance lock is in HOME")
        # The command finds the card of this HOME.
        result = self.command("--quit")
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        self.assertEqual(self.wait_exit(proc), 0)
        self.assertFalse(os.path.exists(os.path.join(self.home, LOCK_NAME)))
        with open(os.path.join(self.home, CONFIG_NAME), encoding="utf-8") as f:
            self.assertIn("FileName=default.dat\n", f.read())

    def test_under_c_utf8(self):
        self.env["LANG"] = "C.UTF-8"
        self.check_home()

    def test_under_a_russian_locale(self):
        self.use_russian_locale()
        self.check_home()


if __name__ == "__main__":
    unittest.main()
