"""A private X server and the Xlib calls that xdotool does not offer.

Shared by the end-to-end tests (tests/e2e/harness.py) and tools/screenshot.py.
"""

import ctypes
import os
import subprocess


class XServer:
    """A private Xvfb that stays up between its clients; optionally with a tray host."""

    def __init__(self, width=1280, height=1024):
        self.width, self.height = width, height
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

    def start_helper(self, argv, env, log=None):
        """A program that lives as long as the display; what it says on
        standard error goes to `log` (an open file) where given, else to a pipe
        that is read once it has ended."""
        self.helpers.append(subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL,
                                             stderr=log or subprocess.PIPE))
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
    """An Xlib connection to a display, for what xdotool does not tell."""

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


def send_close_request(display, window):
    """WM_DELETE_WINDOW, as a window manager sends it when the user closes a window."""
    with _Connection(display) as x:
        event = _XEvent()
        event.xclient.type = 33  # ClientMessage
        event.xclient.window = window
        event.xclient.message_type = x.lib.XInternAtom(x.display, b"WM_PROTOCOLS", 0)
        event.xclient.format = 32
        event.xclient.data[0] = x.lib.XInternAtom(x.display, b"WM_DELETE_WINDOW", 0)
        x.lib.XSendEvent(x.display, window, 0, 0, ctypes.byref(event))
        x.lib.XFlush(x.display)


def selection_owned(display, selection):
    """Whether a client owns the named selection."""
    with _Connection(display) as x:
        atom = x.lib.XInternAtom(x.display, selection.encode(), 0)
        return x.lib.XGetSelectionOwner(x.display, atom) != 0


def override_redirect_windows(display):
    """Mapped override-redirect top-level windows (menus), as (x, y, width, height)."""
    found = []
    with _Connection(display) as x:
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
