"""Reads icon files into rows of (r, g, b), to check what they show."""

import ctypes
import struct
import zlib


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def read_png(path):
    """(width, height, rows) of an 8-bit RGB or RGBA PNG without interlacing."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG file")
    pos, header, compressed = 8, None, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if zlib.crc32(kind + body) != struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])[0]:
            raise ValueError(f"{path}: bad checksum in {kind!r}")
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            compressed += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        raise ValueError(f"{path}: unsupported PNG (depth {depth}, colour type {colour})")
    channels = 3 if colour == 2 else 4
    stride = width * channels
    raw = zlib.decompress(compressed)
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            upper_left = previous[i - channels] if i >= channels else 0
            predictor = [0, left, up, (left + up) // 2, _paeth(left, up, upper_left)][kind]
            line[i] = (line[i] + predictor) & 0xFF
        rows.append([tuple(line[x:x + 3]) for x in range(0, stride, channels)])
        previous = line
    return width, height, rows


class _GError(ctypes.Structure):
    _fields_ = [("domain", ctypes.c_uint32), ("code", ctypes.c_int), ("message", ctypes.c_char_p)]


def render_svg(path, size):
    """(width, height, rows) of an SVG file drawn at size x size by the desktop's renderer."""
    lib = ctypes.CDLL("libgdk_pixbuf-2.0.so.0")
    lib.gdk_pixbuf_new_from_file_at_size.restype = ctypes.c_void_p
    lib.gdk_pixbuf_new_from_file_at_size.argtypes = [ctypes.c_char_p, ctypes.c_int, ctypes.c_int,
                                                     ctypes.POINTER(ctypes.c_void_p)]
    for name in ("width", "height", "rowstride", "n_channels"):
        getattr(lib, f"gdk_pixbuf_get_{name}").argtypes = [ctypes.c_void_p]
    lib.gdk_pixbuf_get_pixels.restype = ctypes.POINTER(ctypes.c_ubyte)
    lib.gdk_pixbuf_get_pixels.argtypes = [ctypes.c_void_p]
    lib.g_object_unref.argtypes = [ctypes.c_void_p]
    error = ctypes.c_void_p()
    pixbuf = lib.gdk_pixbuf_new_from_file_at_size(path.encode(), size, size, ctypes.byref(error))
    if not pixbuf:
        message = ctypes.cast(error, ctypes.POINTER(_GError)).contents.message if error else b""
        raise ValueError(f"{path}: the SVG renderer refused it: {message.decode()}")
    width, height = lib.gdk_pixbuf_get_width(pixbuf), lib.gdk_pixbuf_get_height(pixbuf)
    stride, channels = lib.gdk_pixbuf_get_rowstride(pixbuf), lib.gdk_pixbuf_get_n_channels(pixbuf)
    pixels = lib.gdk_pixbuf_get_pixels(pixbuf)
    rows = [[tuple(pixels[y * stride + x * channels + c] for c in range(3)) for x in range(width)]
            for y in range(height)]
    lib.g_object_unref(pixbuf)
    return width, height, rows
