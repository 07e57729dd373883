"""The card's menu and the tray icon, as a user reaches them with mouse and keyboard."""

import time
import unittest

from cases import TrayCases
from harness import Session


class MenusWithTray(TrayCases, Session):

    def test_hide_in_the_cards_menu_hides_it_and_the_tray_brings_it_back(self):
        self.start()
        [card] = self.wait_windows()
        icon = self.tray_icon()
        self.click_window(card, button=3)
        self.wait_for(lambda: self.popups(), message="the menu did not open")
        self.xdotool("key", "h")
        self.wait_for(lambda: self.windows() == [], message="Hide did not hide the card")
        self.click_window(icon, button=3)
        self.wait_for(lambda: self.popups(), message="the tray menu did not open")
        self.xdotool("key", "h")
        self.wait_for(lambda: self.windows() == [card], message="Show did not show the card")


class TrayComesAndGoes(Session):
    """A panel that starts after the card, crashes or restarts."""

    def hide_from_the_cards_menu(self, card):
        self.click_window(card, button=3)
        self.wait_for(lambda: self.popups(), message="the menu did not open")
        self.xdotool("key", "h")
        self.wait_for(lambda: self.windows() == [], message="Hide did not hide the card")

    def assert_a_new_tray_host_takes_the_icon(self, card):
        """A notification area that starts now takes the icon, and with it Hide."""
        self.start_tray_host()
        icon = self.tray_icon()
        self.hide_from_the_cards_menu(card)
        self.click_window(icon)
        self.wait_for(lambda: self.windows() == [card], message="the icon did not show the card")

    def test_a_notification_area_that_starts_after_the_card_takes_its_icon(self):
        self.start()
        [card] = self.wait_windows()
        time.sleep(2)
        self.assert_a_new_tray_host_takes_the_icon(card)

    def test_the_card_comes_back_when_the_notification_area_goes_away_and_the_icon_with_a_new_one(self):
        tray = self.start_tray_host()
        self.start()
        [card] = self.wait_windows()
        self.click_window(self.tray_icon())
        self.wait_for(lambda: self.windows() == [], message="the card did not hide")
        tray.kill()
        tray.wait()
        self.wait_for(lambda: self.windows() == [card], timeout=10,
                      message="the card stayed hidden without a notification area")

        # A restarted panel takes the icon again.
        self.assert_a_new_tray_host_takes_the_icon(card)


class MenusWithoutTray(Session):

    def test_the_cards_menu_has_no_show_hide_and_close_ends_the_program(self):
        proc = self.start()
        [card] = self.wait_windows()
        self.click_window(card, button=3)
        self.wait_for(lambda: self.popups(), message="the menu did not open")
        self.xdotool("key", "h")
        time.sleep(0.5)
        self.assertEqual(self.windows(), [card], "there is no Hide to choose")
        self.assertTrue(self.popups(), "the menu is still open")
        self.xdotool("key", "c")
        self.assertEqual(self.wait_exit(proc), 0)


if __name__ == "__main__":
    unittest.main()
