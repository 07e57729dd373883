"""Runs the Windows build of the program under Wine, on its own X server.

Wine shows Windows windows as X windows with their Windows titles, so the
X side of the harness (xdotool, Xlib) serves as it is. The Wine prefix is
made once per run by the caller (LEXARO_WINEPREFIX); every test starts its
own Wine server on its own X server and finds no configuration file.
"""

import os
import subprocess
import time

from harness import Session

EXE = os.environ.get("LEXARO_EXE",
                     os.path.join(os.path.dirname(__file__), "../../build-windows/lexaro.exe"))
PREFIX = os.environ.get("LEXARO_WINEPREFIX", "")
CONFIG_NAME = "Lexaro v2.ini"


def _wine_env(extra=None):
    env = {
        "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
        "HOME": os.environ.get("HOME", "/"),
        "WINEPREFIX": PREFIX,
        "WINEDEBUG": "-all",
    }
    env.update(extra or {})
    return env


def _folder(variable):
    """A folder named by a Windows environment variable, as a Unix path."""
    env = _wine_env()
    windows = subprocess.run(["wine", "cmd.exe", "/c", "echo", f"%{variable}%"], env=env,
                             capture_output=True, text=True, check=True).stdout.strip()
    return subprocess.run(["winepath", "-u", windows], env=env, capture_output=True, text=True,
                          check=True).stdout.strip()


class WineSession(Session):
    """A Session whose program is the Windows executable under Wine."""

    appdata = None
    programdata = None
    timeout = 30
    line_end = "\r\n"
    # The instance lock is a named system object: it goes with the killed process.
    lock_file = None

    @classmethod
    def setUpClass(cls):
        if not PREFIX:
            raise RuntimeError("LEXARO_WINEPREFIX names no Wine prefix")
        if cls.appdata is None:
            WineSession.appdata = _folder("APPDATA")
            WineSession.programdata = _folder("ProgramData")
        cls.stop_wine()

    @staticmethod
    def stop_wine():
        """Ends the prefix's Wine server and every program in it."""
        env = _wine_env()
        subprocess.run(["wineserver", "-k"], env=env, stderr=subprocess.DEVNULL)
        subprocess.run(["wineserver", "-w"], env=env)

    def setUp(self):
        super().setUp()
        self.env = _wine_env({"DISPLAY": self.x.display, "LANG": "C.UTF-8"})
        self.remove_config()
        # Runs before the X server stops (cleanups run last in, first out).
        self.addCleanup(self.remove_config)
        self.addCleanup(self.stop_wine)

    def menus(self):
        """Open menus, as (x, y, width, height).

        Under Wine the card and the tooltips are override-redirect windows
        too; a menu is told from them by its height, room for five or more
        entries.
        """
        cards = {self.geometry(window) for window in self.windows()}
        return [popup for popup in self.popups() if popup not in cards and popup[3] >= 80]

    def tray_icon(self, timeout=None):
        """The icon Wine docks into the tray host for the program."""
        deadline = time.time() + (timeout or self.timeout)
        while time.time() < deadline:
            out = self.xdotool("search", "--onlyvisible", "--class", "explorer.exe", check=False)
            for window in (int(w) for w in out.split()):
                x, y, width, height = self.geometry(window)
                if 1 < width <= 32 and 1 < height <= 32:
                    return window
            time.sleep(0.1)
        self.fail("no tray icon appeared")

    def close_card(self, card):
        """Close, chosen in the card's own menu as a user chooses it."""
        self.click_window(card, button=3)
        self.wait_for(lambda: self.menus(), message="the menu did not open")
        self.xdotool("key", "c")

    def focus(self, window):
        """Gives the window the keyboard focus as a user does: with a click."""
        self.click_window(window)

    def choose_close_in_the_tray_menu(self):
        """Close, clicked in the open tray menu: under Wine its key does not choose it."""
        # Close is the last entry: a click near the menu's bottom edge.
        [(x, y, width, height)] = self.menus()
        self.click(x + width // 2, y + height - 10)

    def assert_refused_status(self, status):
        # The toolkit's entry returns -1 when the start is refused.
        self.assertEqual(status, 255)

    def start(self, *args, cwd=None, env=None):
        proc = subprocess.Popen(["wine", EXE, *args], cwd=cwd or self.work, env=env or self.env,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.processes.append(proc)
        return proc

    @property
    def config_path(self):
        return os.path.join(self.appdata, CONFIG_NAME)

    @property
    def system_config_path(self):
        """The system-wide file: the program's folder in the common data folder."""
        return os.path.join(self.programdata, "lexaro", CONFIG_NAME)

    def remove_config(self):
        for path in (self.config_path, self.system_config_path):
            if os.path.exists(path):
                os.remove(path)

    def read_config(self):
        """The configuration file's text; Windows line ends are read as they are."""
        with open(self.config_path, encoding="utf-8", newline="") as f:
            return f.read()

    def write_config(self, text):
        with open(self.config_path, "w", encoding="utf-8", newline="\r\n") as f:
            f.write(text)
