#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Draws the button pictures and the program icon as 16-colour Windows bitmaps from the
# pixel maps below. A button picture is 32 by 16: the normal image on the left, its
# greyed copy on the right; olive, the colour of the lower-left pixel, is transparent.
# Run it in this folder after changing a map; the .bmp files are committed.
import struct

PALETTE = [  # the 16 standard colours
    ("k", (0, 0, 0)), ("m", (128, 0, 0)), ("G", (0, 128, 0)), (".", (128, 128, 0)),
    ("b", (0, 0, 128)), ("p", (128, 0, 128)), ("t", (0, 128, 128)), ("g", (128, 128, 128)),
    ("s", (192, 192, 192)), ("r", (255, 0, 0)), ("l", (0, 255, 0)), ("y", (255, 255, 0)),
    ("B", (0, 0, 255)), ("f", (255, 0, 255)), ("c", (0, 255, 255)), ("w", (255, 255, 255)),
]
INDEX = {ch: i for i, (ch, _) in enumerate(PALETTE)}

CALCULATOR = [
    "................",
    "..kkkkkkkkkkkk..",
    "..kggggggggggk..",
    "..kgkkkkkkkkgk..",
    "..kgklllllGkgk..",
    "..kgkkkkkkkkgk..",
    "..kggggggggggk..",
    "..kgwwgwwgrrgk..",
    "..kggggggggggk..",
    "..kgwwgwwgwwgk..",
    "..kggggggggggk..",
    "..kgwwgwwgwwgk..",
    "..kggggggggggk..",
    "..kgwwgwwgwwgk..",
    "..kkkkkkkkkkkk..",
    "................",
]
PRINTER = [
    "................",
    ".....kkkkkk.....",
    ".....kwwwwk.....",
    ".....kwkkwk.....",
    ".....kwwwwk.....",
    "..kkkkkkkkkkkk..",
    ".kssssssssssssk.",
    ".kssssssssllssk.",
    ".kssssssssssssk.",
    ".kggggggggggggk.",
    ".kgkkkkkkkkkkgk.",
    ".kkkwwwwwwwwkkk.",
    "...kwkkkkkkwk...",
    "...kwwwwwwwwk...",
    "...kkkkkkkkkk...",
    "................",
]
FLOPPY = [
    "................",
    ".kkkkkkkkkkkkkk.",
    ".kbkwwwwwwwwkbk.",
    ".kbkwwwwwwwwkbk.",
    ".kbkwggggggwkbk.",
    ".kbkwwwwwwwwkbk.",
    ".kbkwggggggwkbk.",
    ".kbkwwwwwwwwkbk.",
    ".kbbkkkkkkkkbbk.",
    ".kbbbbbbbbbbbbk.",
    ".kbbsssssssbbbk.",
    ".kbbsskksssbbbk.",
    ".kbbsskksssbbbk.",
    ".kbbsssssssbbbk.",
    ".kkkkkkkkkkkkkk.",
    "................",
]
ERASER = [
    "................",
    "................",
    "..........kkk...",
    ".........krrrk..",
    "........krrrrrk.",
    ".......krrrrrrk.",
    "......kwkrrrrk..",
    ".....kwwwkrrk...",
    "....kwwwwwkk....",
    "...kwwwwwwwk....",
    "..kwwwwwwwk.....",
    "..kkwwwwwk......",
    "...kkwwwk.......",
    "....kkkk........",
    "................",
    "................",
]
DOOR = [
    "................",
    "..kkkkkkkkk.....",
    "..kbbbbbbbkk....",
    "..kbbbbbbbkmk...",
    "..kbbbbbbbkmmk..",
    "..kbbbbbbbkmmmk.",
    "..kbbbbbbbkmmmk.",
    "..kbbbbbbbkmymk.",
    "..kbbbbbbbkmmmk.",
    "..kbbbbbbbkmmmk.",
    "..kbbbbbbbkmmmk.",
    "..kbbbbbbbkmmk..",
    "..kbbbbbbbkmk...",
    "..kbbbbbbbkk....",
    "..kkkkkkkkkk....",
    "................",
]


def greyed(rows):
    """The disabled look: the shape in grey with a white shadow below right."""
    h, w = len(rows), len(rows[0])
    dark = [[rows[y][x] != "." and sum(PALETTE[INDEX[rows[y][x]]][1]) < 3 * 160
             for x in range(w)] for y in range(h)]
    out = [["."] * w for _ in range(h)]
    for y in range(h):
        for x in range(w):
            if dark[y][x] and y + 1 < h and x + 1 < w:
                out[y + 1][x + 1] = "w"
    for y in range(h):
        for x in range(w):
            if dark[y][x]:
                out[y][x] = "g"
    return ["".join(r) for r in out]


def write_bmp(path, rows):
    h, w = len(rows), len(rows[0])
    assert all(len(r) == w for r in rows), path
    stride = ((w + 1) // 2 + 3) // 4 * 4
    pixels = b""
    for row in reversed(rows):
        data = bytearray(stride)
        for x, ch in enumerate(row):
            data[x // 2] |= INDEX[ch] << (0 if x % 2 else 4)
        pixels += bytes(data)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for _, (r, g, b) in PALETTE)
    offset = 14 + 40 + len(palette)
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 4, 0, len(pixels), 3780, 3780, 16, 16)
    with open(path, "wb") as f:
        f.write(header + info + palette + pixels)


def glyph(name, rows):
    assert len(rows) == 16 and all(len(r) == 16 for r in rows), name
    write_bmp(name + ".bmp", [a + b for a, b in zip(rows, greyed(rows))])


glyph("calculator", CALCULATOR)
glyph("printer", PRINTER)
glyph("floppy", FLOPPY)
glyph("eraser", ERASER)
glyph("door", DOOR)
write_bmp("icon.bmp", ["".join(ch * 2 for ch in row) for row in FLOPPY for _ in range(2)])
