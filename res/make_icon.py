#!/usr/bin/env python3
"""Draws the program icon and writes it as wendrix.ico (32x32 and 16x16, 32-bit with
alpha) and as wendrix_icon.bmp (32x32, 24-bit, on the dialog face colour) for toolkits that
load a plain bitmap. Run it from anywhere; the files land beside this script.

The picture: a window in front, and behind it the dashed outline of a second window, the
one that is hidden.
"""
import os
import struct

SIZE = 32
TRANSPARENT = (0, 0, 0, 0)
FRAME = (40, 40, 48, 255)
TITLE = (31, 95, 191, 255)
TITLE_HI = (90, 150, 230, 255)
BODY = (255, 255, 255, 255)
ROW = (176, 184, 196, 255)
GHOST = (110, 110, 120, 255)
GHOST_FILL = (150, 160, 175, 70)
FACE = (240, 240, 240)  # the dialog face the plain bitmap is drawn on


def draw():
    px = [[TRANSPARENT] * SIZE for _ in range(SIZE)]

    def rect(x0, y0, x1, y1, colour):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                px[y][x] = colour

    # The hidden window: a faint body inside a dashed outline.
    rect(3, 2, 20, 18, GHOST_FILL)
    for x in range(2, 22):
        if x % 3 != 2:
            px[1][x] = GHOST
            px[19][x] = GHOST
    for y in range(1, 20):
        if y % 3 != 2:
            px[y][2] = GHOST
            px[y][21] = GHOST

    # The window in front: frame, title bar with a highlight, body with list rows.
    rect(8, 9, 30, 30, FRAME)
    rect(9, 10, 29, 14, TITLE)
    rect(9, 10, 29, 10, TITLE_HI)
    rect(26, 11, 28, 13, BODY)  # the close box
    rect(9, 15, 29, 29, BODY)
    for y in (18, 22, 26):
        rect(11, y, 27 if y != 22 else 23, y + 1, ROW)
    return px


def half(px):
    """Box-filters the picture to half its size, averaging with premultiplied alpha."""
    out = []
    for y in range(0, SIZE, 2):
        row = []
        for x in range(0, SIZE, 2):
            quad = [px[y][x], px[y][x + 1], px[y + 1][x], px[y + 1][x + 1]]
            alpha = sum(p[3] for p in quad)
            if alpha == 0:
                row.append(TRANSPARENT)
                continue
            rgb = tuple(round(sum(p[c] * p[3] for p in quad) / alpha) for c in range(3))
            row.append(rgb + (round(alpha / 4),))
        out.append(row)
    return out


def icon_image(px):
    """One icon image: a BITMAPINFOHEADER of twice the height, BGRA rows bottom-up, then
    the 1-bit AND mask (set where the picture is transparent), rows padded to 32 bits."""
    n = len(px)
    header = struct.pack("<IiiHHIIiiII", 40, n, 2 * n, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = b"".join(bytes((b, g, r, a)) for row in reversed(px) for (r, g, b, a) in row)
    stride = (n + 31) // 32 * 4
    mask = bytearray()
    for row in reversed(px):
        bits = bytearray(stride)
        for x, p in enumerate(row):
            if p[3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + colour + bytes(mask)


def write_ico(path, pictures):
    images = [icon_image(p) for p in pictures]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for p, data in zip(pictures, images):
        n = len(p)
        out += struct.pack("<BBBBHHII", n % 256, n % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(path, "wb") as f:
        f.write(out + b"".join(images))


def write_bmp(path, px):
    n = len(px)
    stride = (n * 3 + 3) // 4 * 4
    rows = bytearray()
    for row in reversed(px):
        line = bytearray()
        for (r, g, b, a) in row:
            mix = [round((c * a + f * (255 - a)) / 255) for c, f in zip((r, g, b), FACE)]
            line += bytes((mix[2], mix[1], mix[0]))
        rows += line + bytes(stride - len(line))
    info = struct.pack("<IiiHHIIiiII", 40, n, n, 1, 24, 0, len(rows), 3780, 3780, 0, 0)
    head = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(rows), 0, 0, 14 + len(info))
    with open(path, "wb") as f:
        f.write(head + info + rows)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    big = draw()
    write_ico(os.path.join(here, "wendrix.ico"), [big, half(big)])
    write_bmp(os.path.join(here, "wendrix_icon.bmp"), big)


if __name__ == "__main__":
    main()
