"""The card under the window managers and the shell that users' desktops run:
its place and size over three starts, above other windows and off the
taskbar, the focus left with the window the user works in, hide and show,
a drag, and the settings dialog. Each desktop is a class, so that they run
beside each other; a desktop that is not installed is skipped."""

import os
import re
import shutil
import time
import unittest

from cases import SETTLE
from desktops import MANAGERS, GnomeShell, stacking, start_window_manager, window_state
from harness import SETTINGS_TITLE, TITLE, Session
from test_sni import SessionBus

PLACE = (400, 300, 250, 75)
CONFIG = "[Window]\nPosX=400\nPosY=300\nWidth=250\nHeight=75\n"
# The window the user works in, under the card's place.
WORKER = "lexaro-e2e-worker"


class DesktopCases:
    """What holds on every desktop; the session class starts the desktop."""

    # Whether an XEmbed notification area (trayer) can show the tray icon.
    xembed_tray = True

    def assert_geometry(self, card, expected):
        """The card comes to `expected` (x, y, width, height) and stays there."""
        seen = []

        def there():
            seen[:] = [self.geometry(card)]
            return seen[0] == expected
        deadline = time.monotonic() + 5
        while not there() and time.monotonic() < deadline:
            time.sleep(0.05)
        time.sleep(SETTLE)
        self.assertEqual(self.geometry(card), expected, f"seen first: {seen}")

    def saved_window(self):
        """The place and size in the configuration file."""
        text = self.read_config()
        return tuple(int(re.search(rf"^{key}=(-?\d+)$", text, re.M).group(1))
                     for key in ("PosX", "PosY", "Width", "Height"))

    def centred(self):
        width, height = self.screen_size
        return ((width - 250) // 2, (height - 75) // 2, 250, 75)

    def start_worker(self):
        """A window of another program, under the card's place, with the focus."""
        self.x.start_helper(["xev", "-name", WORKER, "-geometry", "600x400+100+100"], self.env)
        [worker] = self.wait_windows(title=WORKER)

        def focused():
            # A manager can let an activation that comes with the map go by.
            self.activate(worker)
            return self.active_window() == worker
        self.wait_for(focused, message="the other program's window did not get the focus")
        return worker

    def start_card_over_worker(self):
        """The card at its stored place over another program's window, which
        has the focus; both windows."""
        worker = self.start_worker()
        self.write_config(CONFIG)
        self.start()
        [card] = self.wait_windows()
        self.assert_geometry(card, PLACE)
        return worker, card

    def activate(self, window):
        """Gives the window the focus and brings it to the front, as a click on it does."""
        self.xdotool("windowactivate", "--sync", str(window))

    def active_window(self):
        """The window with the focus, as the window manager tells it."""
        return int(self.xdotool("getactivewindow", check=False) or 0)

    def assert_active(self, window):
        self.assertEqual(self.active_window(), window, "the focus moved")

    def assert_above(self, card, window):
        order = stacking(self.env)
        self.assertLess(order.index(window), order.index(card), "the card is not above")

    def wait_mapped(self, card, mapped):
        self.wait_for(lambda: (self.windows() == [card]) == mapped, timeout=10,
                      message="the card was not " + ("shown" if mapped else "hidden"))

    def hide_and_show(self, card, place, icon):
        for hide, show in [(["--hide"], ["--show"]), (["--toggle"], ["--toggle"])]:
            with self.subTest(hide=hide, show=show):
                self.assertEqual(self.command(*hide).returncode, 0)
                self.wait_mapped(card, False)
                self.assertEqual(self.command(*show).returncode, 0)
                self.wait_mapped(card, True)
                self.assert_geometry(card, place)
        if icon:
            with self.subTest("tray icon"):
                for mapped in (False, True):
                    self.click_window(icon)
                    self.wait_mapped(card, mapped)
                    # xdotool's move waits for a movement: the next click
                    # comes from elsewhere.
                    self.xdotool("mousemove", "0", "0")
                self.assert_geometry(card, place)

    def test_three_starts_keep_the_place_and_size_and_the_settings_dialog_shows_them(self):
        self.write_config(CONFIG)
        for start in (1, 2, 3):
            with self.subTest(start=start):
                proc = self.start()
                [card] = self.wait_windows()
                self.assert_geometry(card, PLACE)
                if start == 3:
                    # OK applies the size the dialog shows: the card's own.
                    self.open_settings(card)
                    [dialog] = self.wait_windows(title=SETTINGS_TITLE)
                    self.activate(dialog)
                    self.xdotool("key", "Return")
                    self.wait_for(lambda: not self.windows(SETTINGS_TITLE),
                                  message="the settings dialog stayed open")
                    self.assert_geometry(card, PLACE)
                self.close_card(card)
                self.assertEqual(self.wait_exit(proc), 0)
                self.assertEqual(self.saved_window(), PLACE)

    def test_the_card_stays_above_off_the_taskbar_and_leaves_the_focus_where_it_is(self):
        worker, card = self.start_card_over_worker()
        self.assertLessEqual({"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR"},
                             window_state(self.env, card))
        self.assert_active(worker)
        self.assert_above(card, worker)
        # The user clicks the window under the card: it comes to the front,
        # under the card.
        self.activate(worker)
        self.assert_above(card, worker)
        # A new pair, and the card hidden and shown again.
        for option, mapped in [("--next", True), ("--hide", False), ("--show", True)]:
            self.assertEqual(self.command(option).returncode, 0)
            self.wait_mapped(card, mapped)
        time.sleep(SETTLE)
        self.assert_active(worker)
        self.assert_above(card, worker)

    def test_hide_and_show_keep_the_place_and_a_drag_moves_the_card_with_the_pointer(self):
        if self.xembed_tray:
            self.start_tray_host()
        # A window where the card is: a manager that places a window where
        # it covers none (openbox) would move a card shown as new.
        self.start_worker()
        proc = self.start()
        [card] = self.wait_windows()
        place = self.centred()
        self.assert_geometry(card, place)
        icon = self.tray_icon() if self.xembed_tray else None
        self.hide_and_show(card, place, icon)

        # Drags as fast as xdotool moves the pointer: the last motion often
        # comes only with the release, while the card is still on its way.
        for step in range(3):
            # Each from another point of the card: xdotool's move waits for
            # a movement.
            x, y = place[0] + 40 + 20 * step, place[1] + 20 + 5 * step
            self.xdotool("mousemove", "--sync", str(x), str(y), "mousedown", "1",
                         "mousemove", "--sync", str(x + 30), str(y + 50),
                         "mousemove", "--sync", str(x + 60), str(y + 70), "mouseup", "1")
            place = (place[0] + 60, place[1] + 70, 250, 75)
            self.assert_geometry(card, place)
        self.hide_and_show(card, place, icon)

        # Moved by another program, as a window manager's own moves do.
        place = (700, 200, 250, 75)
        self.xdotool("windowmove", "--sync", str(card), "700", "200")
        self.assert_geometry(card, place)
        self.hide_and_show(card, place, icon)
        self.close_card(card)
        self.assertEqual(self.wait_exit(proc), 0)
        self.assertEqual(self.saved_window(), place)


class WindowManagerSession(SessionBus, Session):
    """The test's X server with a window manager, on a session bus of its own
    (XFCE's and MATE's managers keep their settings behind it)."""

    manager = None

    def setUp(self):
        argv, package = MANAGERS[self.manager]
        if not shutil.which(argv[0]):
            self.skipTest(f"{argv[0]} is not installed (package {package})")
        super().setUp()
        start_window_manager(self, argv)


class Xfwm4(DesktopCases, WindowManagerSession):
    manager = "xfwm4"


class Mutter(DesktopCases, WindowManagerSession):
    manager = "mutter"


class Marco(DesktopCases, WindowManagerSession):
    manager = "marco"


class Metacity(DesktopCases, WindowManagerSession):
    manager = "metacity"


class Openbox(DesktopCases, WindowManagerSession):
    manager = "openbox"


class GnomeShellOnWayland(DesktopCases, Session):
    """GNOME Shell on Wayland, the card on its Xwayland, as GNOME's session runs it."""

    # GNOME Shell has no notification area.
    xembed_tray = False

    def setUp(self):
        for program, package in [("gnome-shell", "gnome-shell"), ("Xwayland", "xwayland"),
                                 ("dbus-daemon", "dbus-daemon")]:
            if not shutil.which(program):
                self.skipTest(f"{program} is not installed (package {package})")
        super().setUp()
        # The test's own calls to the X server (a close request) need the
        # shell's Xwayland cookie.
        previous = os.environ.get("XAUTHORITY")
        os.environ["XAUTHORITY"] = self.env["XAUTHORITY"]
        self.addCleanup(lambda: os.environ.pop("XAUTHORITY") if previous is None
                        else os.environ.update(XAUTHORITY=previous))

    def start_display(self):
        return GnomeShell(self.home, self.runtime)

    def active_window(self):
        # The shell tells it: Xwayland's root may hold no active window.
        title = self.x.focus_window()
        found = self.windows(title) if title else []
        return found[0] if len(found) == 1 else 0

    def shell_window(self, title):
        found = [w for w in self.x.windows() if w["title"] == title]
        return found[-1] if found else None

    def test_the_shell_keeps_the_card_above_off_the_taskbar_and_out_of_alt_tab(self):
        worker, card = self.start_card_over_worker()
        self.activate(worker)
        [*_, below, top] = [w for w in self.x.windows() if w["title"] in (TITLE, WORKER)]
        self.assertEqual((below["title"], top["title"]), (WORKER, TITLE), "the card is on top")
        self.assertEqual({key: top[key] for key in
                          ("rect", "above", "skipTaskbar", "alttab", "focus", "wayland")},
                         {"rect": list(PLACE), "above": True, "skipTaskbar": True,
                          "alttab": False, "focus": False, "wayland": False})
        self.assertGreater(top["layer"], below["layer"])

    def test_on_the_wayland_backend_a_quit_keeps_the_saved_place(self):
        # Where the program talks to the compositor itself, it cannot tell
        # where the card is: the saved place stays, the size is saved.
        self.write_config(CONFIG.replace("Width=250", "Width=260"))
        proc = self.start(env={**self.env, "GDK_BACKEND": "wayland"})
        self.wait_for(lambda: (self.shell_window(TITLE) or {}).get("wayland"), timeout=20,
                      message="no card on the shell's Wayland")
        self.assertEqual(self.windows(), [], "nothing on Xwayland")
        self.assertEqual(self.command("--quit").returncode, 0)
        self.assertEqual(self.wait_exit(proc), 0)
        self.assertEqual(self.saved_window(), (400, 300, 260, 75))


if __name__ == "__main__":
    unittest.main()
