"""Writers of palettised Windows bitmaps and RLE8 AVI clips (NumPy only, so tests can use
them without RDKit or cairo)."""

import struct

import numpy as np


def bmp_bytes(indices, palette):
    """Windows BMP with BITMAPINFOHEADER, 8 bits per pixel (4 where the palette has at most 16
    colours), the palette's colours as 0xRRGGBB, bottom-up."""
    height, width = indices.shape
    bits = 4 if len(palette) <= 16 else 8
    stride = ((width * bits + 7) // 8 + 3) & ~3
    rows = []
    for y in range(height - 1, -1, -1):  # the bottom row first
        row = indices[y].astype(np.uint8)
        if bits == 4:
            if width % 2:
                row = np.append(row, 0)
            row = (row[0::2] << 4) | row[1::2]
        rows.append(row.astype(np.uint8).tobytes().ljust(stride, b"\0"))
    pixels = b"".join(rows)
    colours = b"".join(struct.pack("<BBBB", v & 0xFF, (v >> 8) & 0xFF, v >> 16, 0)
                       for v in palette)
    offset = 14 + 40 + len(colours)
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, len(pixels), 3780, 3780,
                       len(palette), len(palette))
    return header + info + colours + pixels


class Riff:
    """Little-endian RIFF bytes with chunk sizes filled in when a chunk ends."""

    def __init__(self):
        self.bytes = bytearray()

    def put(self, fmt, *values):
        self.bytes += struct.pack("<" + fmt, *values)

    def begin(self, fourcc, kind=None):
        self.bytes += fourcc
        at = len(self.bytes)
        self.put("I", 0)
        if kind:
            self.bytes += kind
        return at

    def end(self, at):
        size = len(self.bytes) - at - 4
        struct.pack_into("<I", self.bytes, at, size)
        if size % 2:
            self.bytes += b"\0"  # chunks start on even offsets; the pad is not counted


def rle8(indices):
    """Encoded runs only (count, index), an end of line after each row and an end of bitmap
    after the last; rows bottom-up."""
    height, width = indices.shape
    out = bytearray()
    for r in range(height):
        row = indices[height - 1 - r]
        change = np.flatnonzero(np.diff(row)) + 1
        edges = np.concatenate(([0], change, [width]))
        for a, b in zip(edges[:-1], edges[1:]):
            value = int(row[a])
            n = int(b - a)
            while n > 0:
                run = min(n, 255)
                out += bytes((run, value))
                n -= run
        out += bytes((0, 0 if r + 1 < height else 1))
    return bytes(out)


FRAMES_PER_SECOND = 10


def avi_bytes(frames, palette):
    """RIFF AVI: one 'vids' stream of 8-bit RLE8 key frames ('00dc'), one shared palette,
    bottom-up rows, an 'idx1' index with key-frame flags."""
    height, width = frames[0].shape
    data = [rle8(f) for f in frames]
    largest = max(len(d) for d in data)
    count = len(frames)
    out = Riff()
    riff = out.begin(b"RIFF", b"AVI ")
    hdrl = out.begin(b"LIST", b"hdrl")
    avih = out.begin(b"avih")
    out.put("IIIIIIIIII", 1000000 // FRAMES_PER_SECOND, 0, 0, 0x10,  # AVIF_HASINDEX
            count, 0, 1, largest, width, height)
    out.put("IIII", 0, 0, 0, 0)
    out.end(avih)
    strl = out.begin(b"LIST", b"strl")
    strh = out.begin(b"strh")
    out.bytes += b"vids"
    out.put("IIHHIIIIIIII", 0, 0, 0, 0, 0, 1, FRAMES_PER_SECOND, 0, count, largest,
            0xFFFFFFFF, 0)
    out.put("hhhh", 0, 0, width, height)
    out.end(strh)
    strf = out.begin(b"strf")
    out.put("IiiHHIIiiII", 40, width, height, 1, 8, 1, largest, 0, 0, len(palette),  # BI_RLE8
            0)
    for v in palette:
        out.put("BBBB", v & 0xFF, (v >> 8) & 0xFF, v >> 16, 0)
    out.end(strf)
    out.end(strl)
    out.end(hdrl)
    index = []
    movi = out.begin(b"LIST", b"movi")
    for chunk in data:
        index.append((len(out.bytes) - (movi + 4), len(chunk)))
        at = out.begin(b"00dc")
        out.bytes += chunk
        out.end(at)
    out.end(movi)
    idx1 = out.begin(b"idx1")
    for offset, size in index:
        out.bytes += b"00dc"
        out.put("III", 0x10, offset, size)  # AVIIF_KEYFRAME
    out.end(idx1)
    out.end(riff)
    return bytes(out.bytes)
