"""The Windows executable's tray icon under Wine, docked in a tray host."""

import time
import unittest

from cases import TrayCases
from wine import WineSession


class WindowsTray(TrayCases, WineSession):

    def test_the_menu_opens_on_the_release_of_the_right_button(self):
        proc = self.start()
        self.wait_windows()
        icon = self.tray_icon()
        x, y, width, height = self.geometry(icon)
        self.xdotool("mousemove", "--sync", str(x + width // 2), str(y + height // 2))
        self.xdotool("mousedown", "3")
        time.sleep(1)
        self.assertEqual(self.menus(), [], "no menu while the button is down")
        self.xdotool("mouseup", "3")
        self.wait_for(lambda: self.menus(), message="the tray menu did not open")
        self.choose_close_in_the_tray_menu()
        self.assertEqual(self.wait_exit(proc), 0)
        self.assertIn("[Window]\r\nPosX=515\r\nPosY=474\r\n", self.read_config())


if __name__ == "__main__":
    unittest.main()
