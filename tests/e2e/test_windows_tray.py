"""The Windows executable's tray icon under Wine, docked in a tray host."""

import time
import unittest

from wine import WineSession


class WindowsTray(WineSession):
    tray_host = True

    def tray_icon(self, timeout=30):
        """The icon Wine docks into the tray host for the program."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            out = self.xdotool("search", "--onlyvisible", "--class", "explorer.exe", check=False)
            for window in (int(w) for w in out.split()):
                x, y, width, height = self.geometry(window)
                if 1 < width <= 32 and 1 < height <= 32:
                    return window
            time.sleep(0.1)
        self.fail("no tray icon appeared")

    def test_the_menu_opens_on_the_release_of_the_right_button(self):
        proc = self.start()
        self.wait_windows(timeout=30)
        icon = self.tray_icon()
        x, y, width, height = self.geometry(icon)
        self.xdotool("mousemove", "--sync", str(x + width // 2), str(y + height // 2))
        self.xdotool("mousedown", "3")
        time.sleep(1)
        self.assertEqual(self.menus(), [], "no menu while the button is down")
        self.xdotool("mouseup", "3")
        self.wait_for(lambda: self.menus(), message="the tray menu did not open")
        # Close is the last entry: a click near the menu's bottom edge.
        [(x, y, width, height)] = self.menus()
        self.click(x + width // 2, y + height - 10)
        self.assertEqual(self.wait_exit(proc, timeout=30), 0)
        self.assertIn("[Window]\r\nPosX=515\r\nPosY=474\r\n", self.read_config())

    def test_a_left_click_hides_and_shows_the_card_in_place(self):
        self.write_config("[Window]\nPosX=300\nPosY=400\n")
        self.start()
        [card] = self.wait_windows(timeout=30)
        icon = self.tray_icon()
        self.click_window(icon)
        self.wait_for(lambda: self.windows() == [], message="the card did not hide")
        self.click_window(icon)
        self.wait_for(lambda: self.windows() == [card], message="the card did not come back")
        self.assertEqual(self.geometry(card), (300, 400, 250, 75))


if __name__ == "__main__":
    unittest.main()
