#!/usr/bin/env python3
"""Draws the program's pictures into resources/*.png (Python standard library only).

Run from anywhere: python3 resources/make_pictures.py
The icon-button pictures use silver (192,192,192) as their see-through colour, the manual
command pictures "eingang" and "ausgang4" use $DDDDDD, as the program expects.
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

SILVER = (192, 192, 192)
DD = (221, 221, 221)


class Picture:
    def __init__(self, w, h, background, alpha=False):
        self.w, self.h, self.alpha = w, h, alpha
        bg = background if len(background) == 4 or not alpha else background + (255,)
        self.px = [[bg for _ in range(w)] for _ in range(h)]

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            if self.alpha and len(c) == 3:
                c = c + (255,)
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.set(x, y, c)

    def frame(self, x0, y0, x1, y1, c):
        for x in range(x0, x1 + 1):
            self.set(x, y0, c)
            self.set(x, y1, c)
        for y in range(y0, y1 + 1):
            self.set(x0, y, c)
            self.set(x1, y, c)

    def line(self, x0, y0, x1, y1, c, thick=1):
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
        err = dx + dy
        while True:
            for ox in range(thick):
                for oy in range(thick):
                    self.set(x0 + ox - thick // 2, y0 + oy - thick // 2, c)
            if x0 == x1 and y0 == y1:
                break
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x0 += sx
            if e2 <= dx:
                err += dx
                y0 += sy

    def polygon(self, points, c):
        ys = [p[1] for p in points]
        for y in range(min(ys), max(ys) + 1):
            xs = []
            n = len(points)
            for i in range(n):
                (xa, ya), (xb, yb) = points[i], points[(i + 1) % n]
                if ya == yb:
                    continue
                if min(ya, yb) <= y + 0.5 < max(ya, yb):
                    xs.append(xa + (y + 0.5 - ya) * (xb - xa) / (yb - ya))
            xs.sort()
            for i in range(0, len(xs) - 1, 2):
                for x in range(int(round(xs[i])), int(round(xs[i + 1]))):
                    self.set(x, y, c)

    def disc(self, cx, cy, r, c):
        for y in range(self.h):
            for x in range(self.w):
                if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r:
                    self.set(x, y, c)

    def text(self, x, y, s, c):
        for ch in s:
            glyph = FONT[ch]
            for row, bits in enumerate(glyph):
                for col, bit in enumerate(bits):
                    if bit == "#":
                        self.set(x + col, y + row, c)
            x += len(glyph[0]) + 1
        return x

    def save(self, name):
        raw = bytearray()
        for row in self.px:
            raw.append(0)
            for p in row:
                raw.extend(p)
        color_type = 6 if self.alpha else 2

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        png = b"\x89PNG\r\n\x1a\n"
        png += chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, color_type, 0, 0, 0))
        png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
        png += chunk(b"IEND", b"")
        with open(os.path.join(HERE, name + ".png"), "wb") as f:
            f.write(png)


# A 5x7 font for the lettered pictures.
FONT = {
    "C": [".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."],
    "O": [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "M": ["#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"],
    "U": ["#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "D": ["####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."],
    "P": ["####.", "#...#", "#...#", "####.", "#....", "#....", "#...."],
    "T": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
    "R": ["####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"],
    "E": ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    "Q": [".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"],
}


def lettered(name, label, background, arrow=None):
    p = Picture(44, 12, background)
    p.frame(0, 0, 43, 11, (60, 60, 60))
    x = p.text(4, 3, label, (255, 255, 255))
    if arrow == "in":  # arrow pointing left, into the program
        p.polygon([(x + 2, 6), (x + 6, 2), (x + 6, 10)], (255, 255, 255))
        p.rect(x + 6, 5, x + 11, 6, (255, 255, 255))
    elif arrow == "out":  # arrow pointing right, out of the program
        p.rect(x + 1, 5, x + 6, 6, (255, 255, 255))
        p.polygon([(x + 11, 6), (x + 6, 2), (x + 6, 10)], (255, 255, 255))
    elif arrow == "play":  # the play triangle of a player
        p.polygon([(x + 2, 2), (x + 9, 6), (x + 2, 10)], (255, 255, 255))
    p.save(name)


def page(p, x0, y0, x1, y1):
    p.polygon([(x0, y0), (x1 - 6, y0), (x1 + 1, y0 + 7), (x1 + 1, y1 + 1), (x0, y1 + 1)], (255, 255, 255))
    p.line(x0, y0, x1 - 6, y0, (90, 90, 90))
    p.line(x0, y0, x0, y1, (90, 90, 90))
    p.line(x0, y1, x1, y1, (90, 90, 90))
    p.line(x1, y0 + 6, x1, y1, (90, 90, 90))
    p.line(x1 - 6, y0, x1, y0 + 6, (90, 90, 90))
    p.line(x1 - 6, y0, x1 - 6, y0 + 6, (90, 90, 90))
    p.line(x1 - 6, y0 + 6, x1, y0 + 6, (90, 90, 90))


def floppy(p, body):
    p.rect(4, 4, 23, 23, body)
    p.frame(4, 4, 23, 23, (30, 50, 110))
    p.rect(8, 5, 19, 11, (235, 235, 235))
    p.rect(15, 6, 17, 10, (60, 60, 60))
    p.rect(7, 15, 20, 22, (250, 250, 250))
    for y in (17, 19):
        p.line(9, y, 18, y, (150, 150, 150))


def icons():
    p = Picture(28, 28, SILVER)
    page(p, 6, 3, 21, 24)
    p.rect(11, 12, 16, 13, (40, 140, 40))
    p.rect(13, 10, 14, 15, (40, 140, 40))
    p.save("new")

    p = Picture(28, 28, SILVER)
    p.polygon([(3, 7), (10, 7), (12, 9), (23, 9), (23, 22), (3, 22)], (214, 170, 60))
    p.polygon([(6, 13), (26, 13), (22, 23), (3, 23)], (246, 206, 96))
    p.line(3, 7, 3, 22, (140, 100, 20))
    p.line(3, 22, 22, 22, (140, 100, 20))
    p.save("open")

    p = Picture(28, 28, SILVER)
    floppy(p, (60, 90, 170))
    p.line(13, 25, 25, 13, (200, 120, 20), 2)
    p.set(12, 26, (40, 40, 40))
    p.save("saveas")

    p = Picture(28, 28, SILVER)
    floppy(p, (60, 90, 170))
    p.save("save")

    p = Picture(28, 28, SILVER)
    p.disc(14, 14, 10.5, (40, 110, 200))
    p.rect(13, 7, 15, 9, (255, 255, 255))   # the dot of the "i"
    p.rect(13, 12, 15, 20, (255, 255, 255))  # its stem
    p.rect(11, 12, 12, 13, (255, 255, 255))
    p.rect(11, 20, 17, 21, (255, 255, 255))
    p.save("about")

    p = Picture(28, 28, (0, 0, 0, 0), alpha=True)
    p.line(7, 7, 20, 20, (200, 40, 40), 3)
    p.line(20, 7, 7, 20, (200, 40, 40), 3)
    p.save("entfernen")


def manual_pictures():
    # receive: an arrow coming down into a tray
    p = Picture(32, 32, DD)
    p.rect(13, 3, 18, 15, (30, 130, 50))
    p.polygon([(7, 15), (25, 15), (16, 24)], (30, 130, 50))
    p.rect(4, 26, 27, 28, (70, 70, 70))
    p.rect(4, 20, 5, 28, (70, 70, 70))
    p.rect(26, 20, 27, 28, (70, 70, 70))
    p.save("eingang")

    # send: an arrow leaving a tray upward
    p = Picture(32, 32, DD)
    p.rect(13, 11, 18, 23, (200, 90, 20))
    p.polygon([(7, 12), (25, 12), (16, 3)], (200, 90, 20))
    p.rect(4, 26, 27, 28, (70, 70, 70))
    p.rect(4, 20, 5, 28, (70, 70, 70))
    p.rect(26, 20, 27, 28, (70, 70, 70))
    p.save("ausgang4")

    # the arrow of the property rows' pick buttons
    p = Picture(28, 28, (240, 240, 240))
    p.polygon([(8, 11), (20, 11), (14, 18)], (40, 40, 40))
    p.save("arrow")


def interface_pictures():
    lettered("44x12_COM", "COM", (40, 90, 170))
    lettered("44x12_UDPRecv", "UDP", (30, 130, 60), "in")
    lettered("44x12_UDPSend", "UDP", (190, 100, 20), "out")
    lettered("44x12_TCP", "TCP", (110, 60, 150))
    lettered("44x12_Play", "REC", (150, 40, 60), "play")
    lettered("44x12_MQTT", "MQTT", (20, 120, 130))


if __name__ == "__main__":
    icons()
    manual_pictures()
    interface_pictures()
