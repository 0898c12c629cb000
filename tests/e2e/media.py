"""Small media files for a reaction: a drawing (a .dib bitmap) and a mechanism clip (.avi)."""

import math
import struct

WHITE, BLACK, RED, BLUE = (255, 255, 255), (0, 0, 0), (200, 0, 0), (0, 0, 200)


def _segments_image(width, height, segments):
    """Rows of RGB pixels on white with each (x0, y0, x1, y1, half_width, colour) drawn."""
    pixels = [[WHITE] * width for _ in range(height)]
    for x0, y0, x1, y1, half, colour in segments:
        dx, dy = x1 - x0, y1 - y0
        length2 = dx * dx + dy * dy or 1
        for y in range(max(int(min(y0, y1) - half), 0), min(int(max(y0, y1) + half) + 1, height)):
            for x in range(max(int(min(x0, x1) - half), 0),
                           min(int(max(x0, x1) + half) + 1, width)):
                t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / length2))
                if math.hypot(x - x0 - t * dx, y - y0 - t * dy) <= half:
                    pixels[y][x] = colour
    return pixels


def _ring(cx, cy, r, colour):
    corners = [(cx + r * math.cos(math.pi / 3 * k + math.pi / 6),
                cy + r * math.sin(math.pi / 3 * k + math.pi / 6)) for k in range(7)]
    return [(*corners[k], *corners[k + 1], 1.5, colour) for k in range(6)]


def _bottom_up_bgr(pixels):
    """The rows of a Windows bitmap: last row first, blue green red, padded to 4 bytes."""
    width = len(pixels[0])
    pad = b"\0" * (-width * 3 % 4)
    return b"".join(bytes(c for (r, g, b) in row for c in (b, g, r)) + pad
                    for row in reversed(pixels))


def _bottom_up_indexed(pixels, colours):
    """The rows of an 8-bit bitmap: last row first, an index into `colours` a pixel, padded
    to 4 bytes."""
    width = len(pixels[0])
    pad = b"\0" * (-width % 4)
    return b"".join(bytes(colours.index(c) for c in row) + pad for row in reversed(pixels))


def _colour_table(colours):
    return b"".join(bytes((b, g, r, 0)) for (r, g, b) in colours)


def _info_header(width, height, size, bits=24, colours=0):
    return struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, size, 0, 0, colours, 0)


def write_drawing(path, width=500, height=150):
    """A reaction drawing: a ring, an arrow, and the ring with a group added."""
    segments = (_ring(80, 75, 40, BLACK) + [(125, 75, 330, 75, 2, BLACK),
                                            (315, 65, 330, 75, 2, BLACK),
                                            (315, 85, 330, 75, 2, BLACK)]
                + _ring(400, 75, 40, BLACK) + [(435, 55, 470, 35, 2, RED)])
    data = _bottom_up_bgr(_segments_image(width, height, segments))
    with open(path, "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", 14 + 40 + len(data), 0, 0, 14 + 40))
        f.write(_info_header(width, height, len(data)) + data)


def _chunk(fourcc, body):
    return fourcc + struct.pack("<I", len(body)) + body + b"\0" * (len(body) % 2)


def _list(kind, body):
    return _chunk(b"LIST", kind + body)


def write_clip(path, frames, width=320, height=160):
    """An uncompressed 8-bit clip whose frame n shows a blue bar n steps from the left."""
    colours = [WHITE, BLACK, BLUE]
    images = []
    step = (width - 40) // max(frames, 1)
    for n in range(frames):
        x = 20 + n * step
        images.append(_bottom_up_indexed(_segments_image(
            width, height, [(x, 20, x, height - 20, 6, BLUE), (10, height - 10, width - 10,
                                                               height - 10, 1, BLACK)]),
            colours))
    size = len(images[0])
    avih = struct.pack("<14I", 66667, size * 15, 0, 0x10, frames, 0, 1, size, width, height,
                       0, 0, 0, 0)
    strh = (b"vids" + b"DIB " + struct.pack("<IHHIIIIIIiI", 0, 0, 0, 0, 1, 15, 0, frames, size,
                                            -1, 0)
            + struct.pack("<4h", 0, 0, width, height))
    strf = _info_header(width, height, size, 8, len(colours)) + _colour_table(colours)
    header = _list(b"hdrl", _chunk(b"avih", avih) + _list(b"strl", _chunk(b"strh", strh)
                                                          + _chunk(b"strf", strf)))
    movi = b"".join(_chunk(b"00db", image) for image in images)
    # Offsets in the index count from the "movi" tag.
    index = b"".join(b"00db" + struct.pack("<III", 0x10, 4 + n * (8 + size), size)
                     for n in range(frames))
    body = b"AVI " + header + _list(b"movi", movi) + _chunk(b"idx1", index)
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", len(body)) + body)
