"""Writes truecolour PNG files with nothing but the standard library.

The output depends only on the pixels (no time stamps, a fixed compression
level), so regenerated files compare equal to the committed ones.
"""

import struct
import zlib


def _chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))


def encode_png(rows):
    """PNG bytes for rows of (r, g, b) tuples, 8 bits per channel."""
    height, width = len(rows), len(rows[0])
    raw = bytearray()
    for row in rows:
        raw.append(0)  # filter: none
        for pixel in row:
            raw.extend(pixel)
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + _chunk(b"IHDR", header)
            + _chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + _chunk(b"IEND", b""))


def write_png(path, rows):
    with open(path, "wb") as out:
        out.write(encode_png(rows))
