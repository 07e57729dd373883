"""Starting, closing and refusing to start, as a user meets them."""

import os
import signal
import time
import unittest

from harness import LOCK_NAME, Session

KEY_ORDER = ["[General]", "FileName", "ShowType", "TimerInterval", "[Fonts]", "TermFont",
             "TranslationFont", "[Colors]", "TermColor", "TranslationColor", "BackColor",
             "BorderColor", "[Window]", "PosX", "PosY", "Width", "Height"]


class Lifecycle(Session):

    def test_first_start_shows_the_default_card_centred_and_closing_saves_it(self):
        proc = self.start()
        [card] = self.wait_windows()
        self.assertEqual(self.geometry(card), ((1280 - 250) // 2, (1024 - 75) // 2, 250, 75))
        self.assertFalse(os.path.exists(self.config_path), "nothing is written at start-up")

        self.send_close_request(card)
        self.assertEqual(self.wait_exit(proc), 0)
        text = self.read_config()
        keys = [line.split("=")[0] for line in text.splitlines()]
        self.assertEqual(keys, KEY_ORDER)
        self.assertIn("FileName=default.dat\n", text)
        self.assertIn("[Window]\nPosX=515\nPosY=474\nWidth=250\nHeight=75\n", text)
        self.assertIn("BackColor=#FFFF00\n", text)
        self.assertFalse(os.path.exists(os.path.join(self.home, LOCK_NAME)),
                         "the instance lock is released")

    def test_the_stored_place_and_size_are_used_and_saved_again(self):
        self.write_config("[Window]\nPosX=100\nPosY=200\nWidth=300\nHeight=90\n")
        proc = self.start("--ignored", "arguments", "-x")
        [card] = self.wait_windows()
        self.assertEqual(self.geometry(card), (100, 200, 300, 90))
        self.send_close_request(card)
        self.assertEqual(self.wait_exit(proc), 0)
        self.assertIn("[Window]\nPosX=100\nPosY=200\nWidth=300\nHeight=90\n", self.read_config())

    def test_the_card_is_a_yellow_field_in_a_black_frame_with_both_texts(self):
        self.write_config("[Window]\nPosX=100\nPosY=100\n")
        self.start()
        self.wait_windows()
        self.wait_for_pixel(101, 101, (255, 255, 0))
        pixels = self.screenshot(100, 100, 250, 75)
        black, yellow = (0, 0, 0), (255, 255, 0)
        for x, y in [(125, 0), (125, 74), (0, 37), (249, 37)]:
            self.assertEqual(pixels[y][x], black, (x, y))
        for x, y in [(1, 1), (248, 1), (1, 73), (248, 73)]:
            self.assertEqual(pixels[y][x], yellow, (x, y))
        blue_rows = {y for y, row in enumerate(pixels) for r, g, b in row if b > 100 and b > r}
        red_rows = {y for y, row in enumerate(pixels) for r, g, b in row
                    if r > 200 and g < 180 and b < 80}
        self.assertTrue(blue_rows and red_rows)
        self.assertLessEqual(max(blue_rows), 38)
        self.assertGreaterEqual(min(red_rows), 36)

    def test_a_second_start_ends_silently_and_leaves_the_first_alone(self):
        first = self.start()
        [card] = self.wait_windows()
        before = self.geometry(card)
        second = self.start()
        self.assertNotEqual(self.wait_exit(second), 0)
        self.assertEqual(second.output, b"")
        time.sleep(0.3)
        self.assertEqual(self.windows(), [card])
        self.assertEqual(self.geometry(card), before)
        self.assertIsNone(first.poll())
        self.assertFalse(os.path.exists(self.config_path))

    def test_a_start_after_the_first_was_killed_works(self):
        first = self.start()
        self.wait_windows()
        first.send_signal(signal.SIGKILL)
        first.wait()
        self.assertTrue(os.path.exists(os.path.join(self.home, LOCK_NAME)),
                        "a killed program leaves its lock file behind")
        second = self.start()
        [card] = self.wait_windows()
        self.send_close_request(card)
        self.assertEqual(self.wait_exit(second), 0)

    def test_a_missing_dictionary_is_reported_once_and_the_program_ends(self):
        os.remove(os.path.join(self.work, "default.dat"))
        proc = self.start()
        [box] = self.wait_windows()
        time.sleep(0.3)
        self.assertEqual(self.windows(), [box], "exactly one window: the message box")
        x, y, width, height = self.geometry(box)
        self.assertNotEqual((width, height), (250, 75), "no card is shown")
        self.xdotool("windowfocus", "--sync", str(box))
        self.xdotool("key", "Return")
        self.assertEqual(self.wait_exit(proc), 255)
        self.assertFalse(os.path.exists(self.config_path), "nothing is written")


if __name__ == "__main__":
    unittest.main()
