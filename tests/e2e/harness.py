"""Runs the built program under its own X server and acts on it as a user would."""

import configparser
import ctypes
import os
import pwd
import shutil
import subprocess
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
BIN = os.environ.get("LEXARO_BIN", os.path.join(HERE, "../../build/lexaro"))
DATA = os.environ.get("LEXARO_DATA", os.path.join(HERE, "../../data"))
BUILD = os.environ.get("LEXARO_BUILD", os.path.join(HERE, "../../build"))
CMAKE = os.environ.get("CMAKE_COMMAND", "cmake")
CPACK = os.environ.get("CPACK_COMMAND", "cpack")
TITLE = "Lexaro v2.0"
# The instance lock in HOME: the title, " - " and the login name.
LOCK_NAME = f"{TITLE} - {pwd.getpwuid(os.getuid()).pw_name}"
CONFIG_NAME = ".Lexaro v2.0"

# One id names the launcher, the icon and the metadata.
APP_ID = "com.quendale.Lexaro"
ICON_SIZES = [16, 22, 24, 32, 48, 64, 128, 256]
# Every file an install puts under its prefix.
INSTALLED_FILES = {
    "bin/lexaro",
    "share/lexaro/default.dat",
    f"share/applications/{APP_ID}.desktop",
    f"share/metainfo/{APP_ID}.metainfo.xml",
    f"share/icons/hicolor/scalable/apps/{APP_ID}.svg",
} | {f"share/icons/hicolor/{n}x{n}/apps/{APP_ID}.png" for n in ICON_SIZES}


def desktop_entry(text):
    """The keys of a launcher's [Desktop Entry] group."""
    parser = configparser.ConfigParser(interpolation=None)
    parser.optionxform = str
    parser.read_string(text)
    return dict(parser["Desktop Entry"])


class XServer:
    """A private Xvfb that stays up between its clients; optionally with a tray host."""

    def __init__(self, width=1280, height=1024):
        read_end, write_end = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        with os.fdopen(read_end, "rb") as pipe:
            while not number.endswith(b"\n"):
                chunk = pipe.read(1)
                if not chunk:
                    raise RuntimeError("Xvfb did not start")
                number += chunk
        self.display = ":" + number.decode().strip()
        self.helpers = []

    def start_helper(self, argv, env):
        self.helpers.append(subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL,
                                             stderr=subprocess.PIPE))
        return self.helpers[-1]

    def stop(self):
        for helper in self.helpers:
            helper.kill()
            helper.communicate()
        self.proc.kill()
        self.proc.wait()


class _XClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _XClientMessage), ("pad", ctypes.c_long * 24)]


class _XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int)]


class _XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int),
                ("height", ctypes.c_int), ("border_width", ctypes.c_int), ("depth", ctypes.c_int),
                ("visual", ctypes.c_void_p), ("root", ctypes.c_ulong), ("class_", ctypes.c_int),
                ("bit_gravity", ctypes.c_int), ("win_gravity", ctypes.c_int),
                ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int),
                ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int),
                ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


def _xlib():
    lib = ctypes.CDLL("libX11.so.6")
    lib.XOpenDisplay.restype = ctypes.c_void_p
    lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    lib.XInternAtom.restype = ctypes.c_ulong
    lib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    lib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.c_void_p]
    lib.XFlush.argtypes = [ctypes.c_void_p]
    lib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    lib.XDefaultRootWindow.restype = ctypes.c_ulong
    lib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    lib.XGetImage.restype = ctypes.POINTER(_XImage)
    lib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                              ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    lib.XFree.argtypes = [ctypes.c_void_p]
    lib.XGetSelectionOwner.restype = ctypes.c_ulong
    lib.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    lib.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                               ctypes.POINTER(ctypes.c_ulong),
                               ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                               ctypes.POINTER(ctypes.c_uint)]
    lib.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                                         ctypes.POINTER(_XWindowAttributes)]
    return lib


class _Connection:
    """An Xlib connection to the test's display, for what xdotool does not tell."""

    def __init__(self, display):
        self.lib = _xlib()
        self.display = self.lib.XOpenDisplay(display.encode())
        if not self.display:
            raise RuntimeError(f"cannot open display {display}")

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.lib.XCloseDisplay(self.display)


def grab_screen(display, x, y, width, height):
    """The pixels of a part of the screen as rows of (r, g, b)."""
    with _Connection(display) as conn:
        root = conn.lib.XDefaultRootWindow(conn.display)
        image = conn.lib.XGetImage(conn.display, root, x, y, width, height, 0xFFFFFFFF,
                                   2)  # ZPixmap
        if not image:
            raise RuntimeError("XGetImage failed")
        img = image.contents
        if img.bits_per_pixel != 32:
            raise RuntimeError(f"{img.bits_per_pixel} bits per pixel, 32 expected")
        rows = []
        for row in range(height):
            base = row * img.bytes_per_line
            rows.append([(img.data[base + 4 * col + 2], img.data[base + 4 * col + 1],
                          img.data[base + 4 * col]) for col in range(width)])
        conn.lib.XFree(img.data)
        conn.lib.XFree(image)
    return rows


class Session(unittest.TestCase):
    """A test with its own X server, HOME and working folder holding default.dat."""

    tray_host = False

    def setUp(self):
        self.x = XServer()
        self.addCleanup(self.x.stop)
        self.home = tempfile.mkdtemp(prefix="lexaro-e2e-home-")
        self.addCleanup(shutil.rmtree, self.home, True)
        self.work = tempfile.mkdtemp(prefix="lexaro-e2e-work-")
        self.addCleanup(shutil.rmtree, self.work, True)
        shutil.copy(os.path.join(DATA, "default.dat"), self.work)
        self.env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": self.home,
            "DISPLAY": self.x.display,
            "NO_AT_BRIDGE": "1",
            "LANG": "C.UTF-8",
        }
        # A sanitizer build's settings reach the program under test.
        for name in ("ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"):
            if name in os.environ:
                self.env[name] = os.environ[name]
        self.processes = []
        if self.tray_host:
            self.start_tray_host()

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
        proc = subprocess.Popen([BIN, *args], cwd=cwd or self.work, env=env or self.env,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.processes.append(proc)
        return proc

    def wait_exit(self, proc, timeout=20):
        """The exit status; what the program printed is left in proc.output."""
        try:
            out, err = proc.communicate(timeout=timeout)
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

    # The X server, through xdotool and Xlib

    def xdotool(self, *args, check=True):
        result = subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True)
        if check and result.returncode != 0:
            self.fail(f"xdotool {' '.join(args)}: {result.stderr}")
        return result.stdout

    def windows(self, title=TITLE):
        out = self.xdotool("search", "--onlyvisible", "--name", f"^{title}$", check=False)
        return [int(w) for w in out.split()]

    def wait_windows(self, count=1, title=TITLE, timeout=20):
        deadline = time.time() + timeout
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

    def tray_icon(self, timeout=20):
        """The program's icon window inside the tray host."""
        deadline = time.time() + timeout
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

    def send_close_request(self, window):
        """WM_DELETE_WINDOW, as a window manager sends it when the user closes a window."""
        with _Connection(self.x.display) as x:
            event = _XEvent()
            event.xclient.type = 33  # ClientMessage
            event.xclient.window = window
            event.xclient.message_type = x.lib.XInternAtom(x.display, b"WM_PROTOCOLS", 0)
            event.xclient.format = 32
            event.xclient.data[0] = x.lib.XInternAtom(x.display, b"WM_DELETE_WINDOW", 0)
            x.lib.XSendEvent(x.display, window, 0, 0, ctypes.byref(event))
            x.lib.XFlush(x.display)

    def screenshot(self, x, y, width, height):
        """The screen's pixels as rows of (r, g, b)."""
        return grab_screen(self.x.display, x, y, width, height)

    def tray_owned(self):
        """Whether a tray host owns the notification-area selection."""
        with _Connection(self.x.display) as x:
            atom = x.lib.XInternAtom(x.display, b"_NET_SYSTEM_TRAY_S0", 0)
            return x.lib.XGetSelectionOwner(x.display, atom) != 0

    def popups(self):
        """Mapped override-redirect windows (menus), as (x, y, width, height)."""
        found = []
        with _Connection(self.x.display) as x:
            root = x.lib.XDefaultRootWindow(x.display)
            root_return, parent = ctypes.c_ulong(), ctypes.c_ulong()
            children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
            x.lib.XQueryTree(x.display, root, ctypes.byref(root_return), ctypes.byref(parent),
                             ctypes.byref(children), ctypes.byref(count))
            for i in range(count.value):
                attributes = _XWindowAttributes()
                if not x.lib.XGetWindowAttributes(x.display, children[i],
                                                  ctypes.byref(attributes)):
                    continue
                if attributes.override_redirect and attributes.map_state == 2:  # IsViewable
                    found.append((attributes.x, attributes.y, attributes.width,
                                  attributes.height))
            if children:
                x.lib.XFree(children)
        return found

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
