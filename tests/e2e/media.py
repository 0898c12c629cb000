"""Small media files for a reaction: a drawing (a .dib bitmap) and a mechanism clip (.avi),
written with the media generator's own writers; and a reader of the generated drawings."""

import math
import os
import struct
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
from kvrmedia.bitmaps import avi_bytes, bmp_bytes  # noqa: E402

PALETTE = [0xFFFFFF, 0x000000, 0xC80000, 0x0000C8]
WHITE, BLACK, RED, BLUE = range(4)


def _segments_image(width, height, segments):
    """Palette indices on white with each (x0, y0, x1, y1, half_width, colour) drawn."""
    pixels = np.full((height, width), WHITE, np.uint8)
    ys, xs = np.mgrid[0:height, 0:width]
    for x0, y0, x1, y1, half, colour in segments:
        dx, dy = x1 - x0, y1 - y0
        t = np.clip(((xs - x0) * dx + (ys - y0) * dy) / (dx * dx + dy * dy or 1), 0.0, 1.0)
        pixels[np.hypot(xs - x0 - t * dx, ys - y0 - t * dy) <= half] = colour
    return pixels


def _ring(cx, cy, r, colour):
    corners = [(cx + r * math.cos(math.pi / 3 * k + math.pi / 6),
                cy + r * math.sin(math.pi / 3 * k + math.pi / 6)) for k in range(7)]
    return [(*corners[k], *corners[k + 1], 1.5, colour) for k in range(6)]


def write_drawing(path, width=500, height=150):
    """A reaction drawing: a ring, an arrow, and the ring with a group added."""
    segments = (_ring(80, 75, 40, BLACK) + [(125, 75, 330, 75, 2, BLACK),
                                            (315, 65, 330, 75, 2, BLACK),
                                            (315, 85, 330, 75, 2, BLACK)]
                + _ring(400, 75, 40, BLACK) + [(435, 55, 470, 35, 2, RED)])
    with open(path, "wb") as f:
        f.write(bmp_bytes(_segments_image(width, height, segments), PALETTE))


def write_clip(path, frames, width=320, height=160):
    """A clip whose frame n shows a blue bar n steps from the left."""
    images = []
    step = (width - 40) // max(frames, 1)
    for n in range(frames):
        x = 20 + n * step
        images.append(_segments_image(width, height, [
            (x, 20, x, height - 20, 6, BLUE), (10, height - 10, width - 10, height - 10, 1,
                                               BLACK)]))
    with open(path, "wb") as f:
        f.write(avi_bytes(images, PALETTE))


def read_drawing(path):
    """The pixels of a generated drawing (an uncompressed BMP of 4 or 8 bits a pixel, rows
    from the bottom up) as rows of RGB bytes, top row first."""
    with open(path, "rb") as f:
        data = f.read()
    offset = struct.unpack_from("<I", data, 10)[0]
    header, width, height, _, bits, compression = struct.unpack_from("<IiiHHI", data, 14)
    if compression != 0 or bits not in (4, 8) or height <= 0:
        raise ValueError(f"{path}: not a drawing the generator writes")
    used = struct.unpack_from("<I", data, 14 + 32)[0] or 1 << bits
    palette = [data[14 + header + 4 * i:14 + header + 4 * i + 3][::-1] for i in range(used)]
    stride = (width * bits + 31) // 32 * 4
    rows = []
    for y in range(height - 1, -1, -1):
        line = data[offset + y * stride:offset + (y + 1) * stride]
        if bits == 8:
            indices = line[:width]
        else:
            indices = [n for byte in line for n in (byte >> 4, byte & 15)][:width]
        rows.append(b"".join(palette[i] for i in indices))
    return rows
