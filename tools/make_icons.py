#!/usr/bin/env python3
"""Draw the plug-in's PNG icons (generator, mode, eye, warning and dice icons).

Pure standard library: a tiny 4x4-supersampled rasteriser fills circles,
thick lines/polylines and polygons on a transparent canvas, and the result
is written as 8-bit RGBA non-interlaced PNG with zlib + struct.

Run from the project root:
    python3 tools/make_icons.py
which (re)writes the icons into res/Icons/.
"""
import math
import os
import struct
import zlib

OUT_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "res", "Icons")

# Palette
TEAL = (0x2E, 0xC4, 0xB6, 255)
MESH = (0xC8, 0xCD, 0xD2, 255)
DARK = (0x22, 0x27, 0x2E, 255)
MID = (0x6B, 0x73, 0x7C, 255)
WHITE = (0xF4, 0xF6, 0xF8, 255)
GREY = (0x9A, 0xA0, 0xA6, 255)
ORANGE = (0xF5, 0xA6, 0x23, 255)
RED = (0xE0, 0x3E, 0x3E, 255)

SS = 4  # supersampling per axis


class Canvas:
    def __init__(self, size):
        self.size = size
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(size * size)]  # premultiplied

    def fill(self, inside, color, bbox=None):
        """Composite `color` wherever inside(x, y) is true (pixel units, 4x4 samples).

        color=None erases (cuts a transparent hole) instead of painting."""
        n = self.size
        x0, y0, x1, y1 = bbox or (0, 0, n, n)
        x0, y0 = max(0, int(x0) - 1), max(0, int(y0) - 1)
        x1, y1 = min(n, int(math.ceil(x1)) + 1), min(n, int(math.ceil(y1)) + 1)
        r, g, b, a = (c / 255.0 for c in color or (0, 0, 0, 0))
        offs = [(i + 0.5) / SS for i in range(SS)]
        for py in range(y0, y1):
            for px in range(x0, x1):
                hits = sum(inside(px + ox, py + oy) for oy in offs for ox in offs)
                if hits:
                    cov = hits / (SS * SS)
                    i = py * n + px
                    if color is None:
                        self.px[i] = [v * (1.0 - cov) for v in self.px[i]]
                    else:
                        c = a * cov
                        self.px[i] = [v * (1.0 - c) + w * c
                                      for v, w in zip(self.px[i], (r, g, b, 1.0))]

    def save(self, path):
        n = self.size
        raw = bytearray()
        for y in range(n):
            raw.append(0)  # filter: none
            for x in range(n):
                r, g, b, a = self.px[y * n + x]
                if a > 0:
                    r, g, b = r / a, g / a, b / a
                raw += bytes(max(0, min(255, int(round(v * 255)))) for v in (r, g, b, a))

        def chunk(tag, data):
            return (struct.pack(">I", len(data)) + tag + data
                    + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF))

        png = (b"\x89PNG\r\n\x1a\n"
               + chunk(b"IHDR", struct.pack(">IIBBBBB", n, n, 8, 6, 0, 0, 0))
               + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
               + chunk(b"IEND", b""))
        with open(path, "wb") as f:
            f.write(png)


# ---------------------------------------------------------------- shapes

def _bbox(pts, pad=0.0):
    xs, ys = [p[0] for p in pts], [p[1] for p in pts]
    return (min(xs) - pad, min(ys) - pad, max(xs) + pad, max(ys) + pad)


def _seg_dist2(x, y, a, b):
    ax, ay = a
    dx, dy = b[0] - ax, b[1] - ay
    ll = dx * dx + dy * dy
    t = 0.0 if ll == 0 else max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / ll))
    ex, ey = x - (ax + t * dx), y - (ay + t * dy)
    return ex * ex + ey * ey


def polygon(cv, pts, color):
    def inside(x, y):
        c = False
        j = len(pts) - 1
        for i in range(len(pts)):
            xi, yi = pts[i]
            xj, yj = pts[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                c = not c
            j = i
        return c
    cv.fill(inside, color, _bbox(pts))


def polyline(cv, pts, width, color, closed=False):
    """Thick line through pts with round joins and caps."""
    segs = list(zip(pts, pts[1:] + pts[:1] if closed else pts[1:]))
    h2 = (width / 2.0) ** 2
    cv.fill(lambda x, y: any(_seg_dist2(x, y, a, b) <= h2 for a, b in segs),
            color, _bbox(pts, width))


def line(cv, a, b, width, color):
    polyline(cv, [a, b], width, color)


def outlined(cv, pts, width, color, edge=1.5, closed=False):
    """Polyline with a dark rim so it reads on any background."""
    polyline(cv, pts, width + 2 * edge, DARK, closed)
    polyline(cv, pts, width, color, closed)


def circle(cv, cx, cy, r, color, r_in=0.0):
    """Filled disc, or a ring when r_in > 0."""
    def inside(x, y):
        d2 = (x - cx) ** 2 + (y - cy) ** 2
        return r_in * r_in <= d2 <= r * r
    cv.fill(inside, color, (cx - r, cy - r, cx + r, cy + r))


def round_rect(cv, x0, y0, x1, y1, rad, color):
    def inside(x, y):
        dx = max(x0 + rad - x, 0.0, x - (x1 - rad))
        dy = max(y0 + rad - y, 0.0, y - (y1 - rad))
        return x0 <= x <= x1 and y0 <= y <= y1 and dx * dx + dy * dy <= rad * rad
    cv.fill(inside, color, (x0, y0, x1, y1))


def bezier(p0, p1, p2, p3, steps=32):
    out = []
    for i in range(steps + 1):
        t = i / steps
        u = 1 - t
        out.append(tuple(u ** 3 * a + 3 * u * u * t * b + 3 * u * t * t * c + t ** 3 * d
                         for a, b, c, d in zip(p0, p1, p2, p3)))
    return out


def grid(n, x0, y0, step):
    """Vertices of an n x n quad grid (list of rows)."""
    return [[(x0 + i * step, y0 + j * step) for i in range(n + 1)] for j in range(n + 1)]


# ---------------------------------------------------------------- icons

def icon_main():
    cv = Canvas(64)
    f = [(8, 22), (38, 22), (38, 52), (8, 52)]           # front face
    b = [(x + 16, y - 14) for x, y in f]                  # back face
    edges = [(f[i], f[(i + 1) % 4]) for i in range(4)] + \
            [(b[i], b[(i + 1) % 4]) for i in range(4)] + \
            [(f[i], b[i]) for i in range(4)]
    for a, c in edges:
        line(cv, a, c, 4.5, MID)
    for a, c in edges:
        line(cv, a, c, 2.0, MESH)
    curve = bezier((4, 44), (20, 6), (34, 62), (60, 14))
    outlined(cv, curve, 4.5, TEAL)
    circle(cv, 4.5, 44, 3.5, DARK)
    circle(cv, 4.5, 44, 2.2, TEAL)
    circle(cv, 59.5, 14, 3.5, DARK)
    circle(cv, 59.5, 14, 2.2, TEAL)
    return cv


def _mesh(cv, g):
    n = len(g) - 1
    for j in range(n + 1):
        for i in range(n + 1):
            if i < n:
                line(cv, g[j][i], g[j][i + 1], 2.0, MESH)
            if j < n:
                line(cv, g[j][i], g[j + 1][i], 2.0, MESH)
    for row in g:
        for p in row:
            circle(cv, p[0], p[1], 2.0, MID)


def icon_edge():
    cv = Canvas(64)
    g = grid(3, 8, 8, 16)
    _mesh(cv, g)
    for a, b in [(g[0][1], g[1][1]), (g[1][1], g[1][2]), (g[1][2], g[2][2]),
                 (g[2][2], g[2][3]), (g[3][0], g[3][1])]:
        outlined(cv, [a, b], 4.0, TEAL, edge=1.2)
    return cv


def icon_polygon():
    cv = Canvas(64)
    g = grid(3, 8, 8, 16)
    _mesh(cv, g)
    for i, j in [(0, 0), (1, 1), (2, 1)]:
        x, y = g[j][i]
        polygon(cv, [(x + 1, y + 1), (x + 15, y + 1), (x + 15, y + 15), (x + 1, y + 15)],
                (0x2E, 0xC4, 0xB6, 90))
        outlined(cv, [(x + 3.5, y + 3.5), (x + 12.5, y + 3.5), (x + 12.5, y + 12.5),
                      (x + 3.5, y + 12.5)], 2.2, TEAL, edge=1.0, closed=True)
    return cv


def icon_outline():
    cv = Canvas(64)
    circle(cv, 32, 32, 25, MID)
    circle(cv, 28, 28, 17, GREY)
    circle(cv, 24, 23, 7, MESH)
    circle(cv, 32, 32, 29, DARK, r_in=22.5)
    circle(cv, 32, 32, 27.5, TEAL, r_in=24)
    return cv


def _eye(cv, lid, iris, pupil):
    top = bezier((2, 16), (9, 5), (23, 5), (30, 16), 16)
    bot = bezier((30, 16), (23, 27), (9, 27), (2, 16), 16)
    shape = top + bot[1:-1]
    polygon(cv, shape, WHITE)
    circle(cv, 16, 16, 6.5, iris)
    circle(cv, 16, 16, 3.0, pupil)
    circle(cv, 14, 14, 1.2, WHITE)
    polyline(cv, shape, 2.2, lid, closed=True)


def icon_eye():
    cv = Canvas(32)
    _eye(cv, DARK, TEAL, DARK)
    return cv


def icon_eye_off():
    cv = Canvas(32)
    _eye(cv, MID, GREY, MID)
    line(cv, (5, 27), (27, 5), 5.5, None)   # transparent gap around the bar
    line(cv, (5, 27), (27, 5), 2.6, MID)
    return cv


def icon_warning():
    cv = Canvas(32)
    tri = [(16, 3), (30, 28), (2, 28)]
    polyline(cv, tri, 3.5, DARK, closed=True)
    polygon(cv, tri, ORANGE)
    polyline(cv, tri, 1.5, ORANGE, closed=True)
    line(cv, (16, 11), (16, 19), 3.2, DARK)
    circle(cv, 16, 24, 1.9, DARK)
    return cv


def icon_self_reference():
    cv = Canvas(32)
    circle(cv, 16, 16, 15, DARK)
    circle(cv, 16, 16, 13.8, RED)
    # circular arrow: ~290 degree arc ending in an arrow head
    r, a0, a1 = 8.0, math.radians(-50), math.radians(235)
    arc = [(16 + r * math.cos(a0 + (a1 - a0) * i / 24),
            16 + r * math.sin(a0 + (a1 - a0) * i / 24)) for i in range(25)]
    polyline(cv, arc, 3.0, WHITE)
    ex, ey = arc[0]
    tx, ty = math.sin(a0), -math.cos(a0)           # backwards tangent at the arc start
    nx, ny = math.cos(a0), math.sin(a0)           # radial direction
    polygon(cv, [(ex + tx * 6.0, ey + ty * 6.0),
                 (ex - tx * 0.5 + nx * 4.8, ey - ty * 0.5 + ny * 4.8),
                 (ex - tx * 0.5 - nx * 4.8, ey - ty * 0.5 - ny * 4.8)], WHITE)
    return cv


def icon_dice():
    cv = Canvas(32)
    round_rect(cv, 2, 2, 30, 30, 6, DARK)
    round_rect(cv, 4, 4, 28, 28, 4.5, WHITE)
    for x, y in [(10, 10), (22, 10), (16, 16), (10, 22), (22, 22)]:
        circle(cv, x, y, 2.6, DARK)
    circle(cv, 16, 16, 2.6, TEAL)
    return cv


ICONS = {
    "Strandcast_Icon64x.png": icon_main,
    "Strandcast_Edge_Icon64x.png": icon_edge,
    "Strandcast_Polygon_Icon64x.png": icon_polygon,
    "Strandcast_Outline_Icon64x.png": icon_outline,
    "Eyeball_Icon32x.png": icon_eye,
    "EyeballOff_Icon32x.png": icon_eye_off,
    "ExceededPointCount.png": icon_warning,
    "SelfReferenceDetected.png": icon_self_reference,
    "Randomize32.png": icon_dice,
}


def main():
    os.makedirs(OUT_DIR, exist_ok=True)
    for name, draw in ICONS.items():
        path = os.path.join(OUT_DIR, name)
        draw().save(path)
        print("wrote", os.path.normpath(path))


if __name__ == "__main__":
    main()
