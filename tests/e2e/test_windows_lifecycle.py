"""The Windows executable under Wine: starting, closing and refusing to start."""

import os
import time
import unittest

from wine import WineSession

KEY_ORDER = ["[General]", "FileName", "ShowType", "TimerInterval", "[Fonts]", "TermFont",
             "TranslationFont", "[Colors]", "TermColor", "TranslationColor", "BackColor",
             "BorderColor", "[Window]", "PosX", "PosY", "Width", "Height"]


class WindowsLifecycle(WineSession):

    def close_from_the_menu(self, card):
        """Close, chosen in the card's own menu as a user chooses it."""
        self.click_window(card, button=3)
        self.wait_for(lambda: self.menus(), message="the menu did not open")
        self.xdotool("key", "c")

    def test_first_start_shows_the_default_card_centred_and_closing_saves_it(self):
        proc = self.start()
        [card] = self.wait_windows(timeout=30)
        self.assertEqual(self.geometry(card), ((1280 - 250) // 2, (1024 - 75) // 2, 250, 75))
        self.assertFalse(os.path.exists(self.config_path), "nothing is written at start-up")

        self.close_from_the_menu(card)
        self.assertEqual(self.wait_exit(proc, timeout=30), 0)
        text = self.read_config()
        lines = text.split("\r\n")
        self.assertEqual(lines[-1], "", "every line ends in CR LF")
        self.assertEqual([line.split("=")[0] for line in lines[:-1]], KEY_ORDER)
        self.assertIn("FileName=default.dat\r\n", text)
        self.assertIn("[Window]\r\nPosX=515\r\nPosY=474\r\nWidth=250\r\nHeight=75\r\n", text)

    def test_the_stored_place_and_size_are_used(self):
        self.write_config("[Window]\nPosX=100\nPosY=200\nWidth=300\nHeight=90\n")
        self.start()
        [card] = self.wait_windows(timeout=30)
        self.assertEqual(self.geometry(card), (100, 200, 300, 90))

    def test_the_users_file_overrides_the_system_wide_one(self):
        os.makedirs(os.path.dirname(self.system_config_path), exist_ok=True)
        with open(self.system_config_path, "w", encoding="utf-8", newline="\r\n") as f:
            f.write("[Window]\nPosX=10\nPosY=20\nWidth=300\nHeight=90\n")
        self.write_config("[Window]\nPosX=100\n")
        self.start()
        [card] = self.wait_windows(timeout=30)
        self.assertEqual(self.geometry(card), (100, 20, 300, 90))

    def test_a_second_start_ends_silently_and_leaves_the_first_alone(self):
        first = self.start()
        [card] = self.wait_windows(timeout=30)
        before = self.geometry(card)
        second = self.start()
        # The toolkit's entry returns -1 when the start is refused.
        self.assertEqual(self.wait_exit(second, timeout=30), 255)
        time.sleep(0.5)
        self.assertEqual(self.windows(), [card])
        self.assertEqual(self.geometry(card), before)
        self.assertIsNone(first.poll())
        self.assertFalse(os.path.exists(self.config_path))

    def test_a_start_after_the_first_was_killed_works(self):
        first = self.start()
        self.wait_windows(timeout=30)
        first.kill()
        first.wait()
        # The lock is a named system object: it goes with the killed process.
        second = self.start()
        [card] = self.wait_windows(timeout=30)
        self.close_from_the_menu(card)
        self.assertEqual(self.wait_exit(second, timeout=30), 0)

    def test_a_missing_dictionary_is_reported_once_and_the_program_ends(self):
        os.remove(os.path.join(self.work, "default.dat"))
        proc = self.start()
        [box] = self.wait_windows(timeout=30)
        time.sleep(0.5)
        self.assertEqual(self.windows(), [box], "exactly one window: the message box")
        x, y, width, height = self.geometry(box)
        self.assertNotEqual((width, height), (250, 75), "no card is shown")
        self.click_window(box)
        self.xdotool("key", "Return")
        self.assertEqual(self.wait_exit(proc, timeout=30), 255)
        self.assertFalse(os.path.exists(self.config_path), "nothing is written")


if __name__ == "__main__":
    unittest.main()
