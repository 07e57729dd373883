"""Runs the built program under its own X server and acts on it as a user would."""

import atexit
import configparser
import gzip
import os
import pwd
import shutil
import subprocess
import tempfile
import time
import unittest
import xml.etree.ElementTree as ElementTree

# From tools/, which the tests' environment puts on PYTHONPATH.
from xserver import (XServer, grab_screen, override_redirect_windows, selection_owned,
                     send_close_request)

HERE = os.path.dirname(os.path.abspath(__file__))
BIN = os.environ.get("LEXARO_BIN", os.path.join(HERE, "../../build/lexaro"))
DATA = os.environ.get("LEXARO_DATA", os.path.join(HERE, "../../data"))
BUILD = os.environ.get("LEXARO_BUILD", os.path.join(HERE, "../../build"))
IMPORT_BIN = os.environ.get("LEXARO_IMPORT_BIN", os.path.join(BUILD, "lexaro-import"))
CMAKE = os.environ.get("CMAKE_COMMAND", "cmake")
CPACK = os.environ.get("CPACK_COMMAND", "cpack")
TITLE = "Lexaro v2.0"
# The instance lock in HOME: the title, " - " and the login name.
LOCK_NAME = f"{TITLE} - {pwd.getpwuid(os.getuid()).pw_name}"
CONFIG_NAME = ".Lexaro v2.0"
# The settings dialog's title in English and in Russian.
SETTINGS_TITLE = f"{TITLE} - Settings"
SETTINGS_TITLE_RU = f"{TITLE} - Настройки"

# One id names the launcher, the icon and the metadata.
APP_ID = "com.quendale.Lexaro"
ICON_SIZES = [16, 22, 24, 32, 48, 64, 128, 256]
# Every file an install puts under its prefix.
INSTALLED_FILES = {
    "bin/lexaro",
    "libexec/lexaro/lexaro-card",
    "bin/lexaro-import",
    "share/man/man1/lexaro-import.1.gz",
    "share/lexaro/default.dat",
    f"share/applications/{APP_ID}.desktop",
    f"share/metainfo/{APP_ID}.metainfo.xml",
    f"share/icons/hicolor/scalable/apps/{APP_ID}.svg",
    "share/doc/lexaro/copyright",
    "share/doc/lexaro/changelog.gz",
    "share/man/man1/lexaro.1.gz",
    "share/lintian/overrides/lexaro",
    "share/locale/ru/LC_MESSAGES/lexaro.mo",
} | {f"share/icons/hicolor/{n}x{n}/apps/{APP_ID}.png" for n in ICON_SIZES}


_russian_locale = {}


def russian_locale():
    """The environment of a Russian UTF-8 locale: the system's own where it has
    one, else one that localedef makes in a folder of its own (LOCPATH), which
    needs no root. None where neither can be had."""
    if "env" in _russian_locale:
        return _russian_locale["env"]
    env = None
    listed = subprocess.run(["locale", "-a"], capture_output=True, text=True).stdout.split()
    if {"ru_RU.utf8", "ru_RU.UTF-8"} & set(listed):
        env = {"LANG": "ru_RU.UTF-8"}
    else:
        folder = tempfile.mkdtemp(prefix="lexaro-locale-")
        atexit.register(shutil.rmtree, folder, True)
        made = subprocess.run(["localedef", "-i", "ru_RU", "-f", "UTF-8",
                               os.path.join(folder, "ru_RU.UTF-8")], capture_output=True)
        if made.returncode == 0:
            env = {"LANG": "ru_RU.UTF-8", "LOCPATH": folder}
    _russian_locale["env"] = env
    return env


def missing_locale():
    """The environment of a Russian locale that the system lacks: the C library
    looks for locales only in an empty folder."""
    folder = tempfile.mkdtemp(prefix="lexaro-no-locale-")
    atexit.register(shutil.rmtree, folder, True)
    return {"LANG": "ru_RU.UTF-8", "LOCPATH": folder}


def debian_documents(test, read):
    """Checks the copyright file, the changelog, the manual page and the lintian
    overrides that `read(path)` gives as bytes, by their installed paths under /usr."""
    for path in ("share/doc/lexaro/changelog.gz", "share/man/man1/lexaro.1.gz"):
        with test.subTest(gzip=path):
            data = read(path)
            # As Debian wants them: best compression, no file name, no time stamp.
            test.assertEqual(data[:3], b"\x1f\x8b\x08")
            test.assertEqual(data[3] & 0x08, 0, "no file name inside")
            test.assertEqual(data[4:8], b"\0\0\0\0", "no time stamp inside")
            test.assertEqual(data[8], 2, "compressed at the highest level")

    with open(os.path.join(HERE, "../../LICENSE"), encoding="utf-8") as f:
        licence = f.read().splitlines()
    copyright = read("share/doc/lexaro/copyright").decode()
    test.assertTrue(copyright.startswith(
        "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"))
    paragraphs = copyright.split("\n\n")
    test.assertIn("Files: *\nCopyright: 2026 the Lexaro developers\nLicense: Expat\n", copyright)
    [text] = [p for p in paragraphs if p.startswith("License: Expat\n")]
    body = [line[1:] if line != " ." else "" for line in text.splitlines()[1:]]
    after_copyright = licence.index("Copyright (c) 2026 the Lexaro developers") + 2
    test.assertEqual(body, licence[after_copyright:], "the licence's text, word for word")

    changelog = gzip.decompress(read("share/doc/lexaro/changelog.gz")).decode()
    first, *_, last = changelog.rstrip("\n").splitlines()
    test.assertEqual(first, "lexaro (2.0) unstable; urgency=medium")
    test.assertRegex(last,
                     r"^ -- Quendale <[^@>]+@[^>]+>  \w{3}, \d\d \w{3} \d{4} [\d:]{8} \+0000$")

    metainfo = ElementTree.fromstring(read(f"share/metainfo/{APP_ID}.metainfo.xml"))
    test.assertEqual(metainfo.findtext("project_license"), "MIT")
    release = metainfo.find("releases/release")
    test.assertEqual(release.get("version"), "2.0")
    released = time.strptime(last.split("  ")[1], "%a, %d %b %Y %H:%M:%S +0000")
    test.assertEqual(release.get("date"), time.strftime("%Y-%m-%d", released),
                     "the metadata's release is the changelog's")

    # Each override has its reason on the comment lines above it, and the only
    # one is the sample dictionary's code page.
    overrides = read("share/lintian/overrides/lexaro").decode().splitlines()
    tags = [line for line in overrides if line and not line.startswith("#")]
    test.assertEqual(tags, ["lexaro: national-encoding [usr/share/lexaro/default.dat]"])
    test.assertTrue(overrides[overrides.index(tags[0]) - 1].startswith("# "))


def manual_page_warnings(path):
    """What `man --warnings` says while it renders the page, in the C and a UTF-8 locale."""
    said = ""
    for locale in ("C", "C.UTF-8"):
        result = subprocess.run(["man", "--warnings", "-l", path], capture_output=True,
                                env={"PATH": os.environ.get("PATH", "/usr/bin:/bin"),
                                     "LC_ALL": locale, "MANWIDTH": "80"})
        said += result.stderr.decode(errors="replace")
        if result.returncode != 0:
            said += f"man ended with status {result.returncode}\n"
    return said


def desktop_entry(text):
    """The keys of a launcher's [Desktop Entry] group."""
    parser = configparser.ConfigParser(interpolation=None)
    parser.optionxform = str
    parser.read_string(text)
    return dict(parser["Desktop Entry"])


class Session(unittest.TestCase):
    """A test with its own X server, HOME and working folder holding default.dat."""

    tray_host = False
    # The program under test.
    program = BIN
    # Seconds the program may take to show a window or to end.
    timeout = 20
    # How the configuration file ends its lines.
    line_end = "\n"

    def setUp(self):
        self.home = tempfile.mkdtemp(prefix="lexaro-e2e-home-")
        self.addCleanup(shutil.rmtree, self.home, True)
        self.work = tempfile.mkdtemp(prefix="lexaro-e2e-work-")
        self.addCleanup(shutil.rmtree, self.work, True)
        shutil.copy(os.path.join(DATA, "default.dat"), self.work)
        # The card listens for commands in the runtime folder: each test has
        # its own, so that parallel tests never meet and no socket of a
        # killed card is left behind.
        self.runtime = tempfile.mkdtemp(prefix="lexaro-e2e-runtime-")
        self.addCleanup(shutil.rmtree, self.runtime, True)
        self.x = self.start_display()
        self.addCleanup(self.x.stop)
        self.env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": self.home,
            "DISPLAY": self.x.display,
            "XDG_RUNTIME_DIR": self.runtime,
            "NO_AT_BRIDGE": "1",
            "LANG": "C.UTF-8",
            # What a display that a desktop runs needs of its clients.
            **getattr(self.x, "env", {}),
        }
        # A sanitizer build's settings reach the program under test.
        for name in ("ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"):
            if name in os.environ:
                self.env[name] = os.environ[name]
        self.processes = []
        if self.tray_host:
            self.start_tray_host()

    def start_display(self):
        """The X server the test runs on: a private Xvfb."""
        return XServer()

    @property
    def screen_size(self):
        return self.x.width, self.x.height

    def start_tray_host(self):
        """A notification area (trayer) on the test's display; returns its process."""
        tray = self.x.start_helper(["trayer", "--edge", "top", "--align", "right",
                                    "--widthtype", "pixel", "--width", "100", "--heighttype",
                                    "pixel", "--height", "30"], self.env)
        self.wait_for(lambda: self.tray_owned() or tray.poll() is not None, timeout=20,
                      message="the tray host did not start")
        if tray.poll() is not None:
            self.fail(f"the tray host ended: {tray.communicate()[1].decode(errors='replace')}")
        return tray

    def tearDown(self):
        for proc in self.processes:
            if proc.poll() is None:
                proc.kill()
            proc.communicate()

    # The program

    def start(self, *args, cwd=None, env=None):
        proc = subprocess.Popen([self.program, *args], cwd=cwd or self.work, env=env or self.env,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.processes.append(proc)
        return proc

    def command(self, *args, **options):
        """Runs the program with `args` to its end, as a command given beside
        the running card; the result has the time it took in `seconds`."""
        began = time.monotonic()
        result = subprocess.run([self.program, *args], cwd=self.work, env=self.env,
                                capture_output=True, text=True, timeout=self.timeout, **options)
        result.seconds = time.monotonic() - began
        return result

    def wait_exit(self, proc, timeout=None):
        """The exit status; what the program printed is left in proc.output."""
        try:
            out, err = proc.communicate(timeout=timeout or self.timeout)
        except subprocess.TimeoutExpired:
            self.fail("the program did not end")
        proc.output = out + err
        return proc.returncode

    @property
    def config_path(self):
        return os.path.join(self.home, CONFIG_NAME)

    def read_config(self):
        with open(self.config_path, encoding="utf-8") as f:
            return f.read()

    def write_config(self, text):
        with open(self.config_path, "w", encoding="utf-8") as f:
            f.write(text)

    def config_text(self, text):
        """Text written with "\n" as the configuration file has it."""
        return text.replace("\n", self.line_end)

    @property
    def lock_file(self):
        """The instance lock's file, left behind by a killed program."""
        return os.path.join(self.home, LOCK_NAME)

    def assert_refused_status(self, status):
        """The exit status of a start that another running program refused."""
        self.assertNotEqual(status, 0)

    # The X server, through xdotool and Xlib

    def xdotool(self, *args, check=True):
        result = subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True)
        if check and result.returncode != 0:
            self.fail(f"xdotool {' '.join(args)}: {result.stderr}")
        return result.stdout

    def windows(self, title=TITLE):
        out = self.xdotool("search", "--onlyvisible", "--name", f"^{title}$", check=False)
        return [int(w) for w in out.split()]

    def wait_windows(self, count=1, title=TITLE, timeout=None):
        deadline = time.time() + (timeout or self.timeout)
        while time.time() < deadline:
            found = self.windows(title)
            if len(found) >= count:
                return found
            ended = [proc for proc in self.processes if proc.poll() is not None]
            if self.processes and len(ended) == len(self.processes):
                out, err = ended[-1].communicate()
                self.fail(f"the program ended with status {ended[-1].returncode} before "
                          f"{title!r} appeared: {(out + err).decode(errors='replace')}")
            time.sleep(0.05)
        self.fail(f"{count} window(s) titled {title!r} did not appear")

    def tray_icon(self, timeout=None):
        """The program's icon window inside the tray host."""
        deadline = time.time() + (timeout or self.timeout)
        while time.time() < deadline:
            out = self.xdotool("search", "--onlyvisible", "--name", "^lexaro$", check=False)
            for window in (int(w) for w in out.split()):
                if self.geometry(window)[2:] != (10, 10):
                    return window
            time.sleep(0.05)
        self.fail("no tray icon appeared")

    def click(self, x, y, button=1):
        self.xdotool("mousemove", "--sync", str(x), str(y))
        self.xdotool("click", str(button))

    def click_window(self, window, button=1):
        x, y, width, height = self.geometry(window)
        self.click(x + width // 2, y + height // 2, button)

    def geometry(self, window):
        values = {}
        for line in self.xdotool("getwindowgeometry", "--shell", str(window)).splitlines():
            key, _, value = line.partition("=")
            values[key] = int(value)
        return values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]

    def use_russian_locale(self):
        """Runs the program in a Russian locale from here on; skips where none can be had."""
        env = russian_locale()
        if env is None:
            self.skipTest("no Russian locale: localedef could not make one")
        self.env.update(env)

    def open_settings(self, card):
        """Settings, the first entry of the card's menu, chosen from the keyboard
        (its key differs from one language to the next)."""
        self.click_window(card, button=3)
        self.wait_for(lambda: self.menus(), message="the menu did not open")
        self.xdotool("key", "Down", "Return")

    def settings_title(self):
        """Starts the program and gives the title of its settings dialog, in
        whichever language it shows."""
        self.start()
        [card] = self.wait_windows()
        self.open_settings(card)
        found = []

        def opened():
            found[:] = [t for t in (SETTINGS_TITLE, SETTINGS_TITLE_RU) if self.windows(t)]
            return found

        self.wait_for(opened, timeout=self.timeout, message="the settings dialog did not open")
        return found[0]

    def send_close_request(self, window):
        """WM_DELETE_WINDOW, as a window manager sends it when the user closes a window."""
        send_close_request(self.x.display, window)

    def close_card(self, card):
        """Closes the card as a user does: through the window manager."""
        self.send_close_request(card)

    def focus(self, window):
        """Gives the window the keyboard focus, as a window manager does."""
        self.xdotool("windowfocus", "--sync", str(window))

    def choose_close_in_the_tray_menu(self):
        """Close, chosen by its key in the open tray menu."""
        self.xdotool("key", "c")

    def screenshot(self, x, y, width, height):
        """The screen's pixels as rows of (r, g, b)."""
        return grab_screen(self.x.display, x, y, width, height)

    def tray_owned(self):
        """Whether a tray host owns the notification-area selection."""
        return selection_owned(self.x.display, "_NET_SYSTEM_TRAY_S0")

    def popups(self):
        """Mapped override-redirect windows (menus), as (x, y, width, height)."""
        return override_redirect_windows(self.x.display)

    def menus(self):
        """Open menus, as (x, y, width, height): here every popup is one."""
        return self.popups()

    def wait_for_pixel(self, x, y, colour, timeout=20):
        """Waits until the screen shows `colour` at (x, y)."""
        self.wait_for(lambda: self.screenshot(x, y, 1, 1)[0][0] == colour, timeout,
                      f"the screen did not show {colour} at {(x, y)}")

    def wait_for(self, condition, timeout=5, message="condition not met"):
        deadline = time.time() + timeout
        while time.time() < deadline:
            if condition():
                return
            time.sleep(0.05)
        self.fail(message)
