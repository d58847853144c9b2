"""Files and checks shared by the end-to-end tests."""
import os
import re
import struct
import subprocess

BUILD_DIR = os.environ.get("MOSAIVO_BUILD_DIR", os.path.join(os.path.dirname(__file__), "../../build"))


def make_texture(path, width, height, solid=None):
    """A texture made with ImageMagick: a solid colour, or a colour gradient."""
    fill = f"xc:{solid}" if solid else "gradient:#208040-#e0c020"
    fmt = {"dib": "BMP3", "bmp": "BMP3"}.get(path.rsplit(".", 1)[-1].lower())
    target = f"{fmt}:{path}" if fmt else path
    subprocess.run(["convert", "-size", f"{width}x{height}", fill, "-type", "TrueColor", target],
                   check=True)


def pixel(image, x, y):
    out = subprocess.run(["convert", image, "-crop", f"1x1+{x}+{y}", "-depth", "8",
                          "-format", "%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]", "info:"],
                         capture_output=True, text=True, check=True).stdout
    return tuple(int(v) for v in out.split(","))


def screenshot_dir():
    folder = os.environ.get("MOSAIVO_SCREENSHOT_DIR", os.path.join(BUILD_DIR, "screenshots"))
    os.makedirs(folder, exist_ok=True)
    return folder


def bmp_data(width, height, colour):
    """A 24-bit bottom-up BMP whose pixel (x, y), counted from the top, has colour(x, y)."""
    padding = b"\0" * (-3 * width % 4)
    rows = [b"".join(bytes(reversed(colour(x, y))) for x in range(width)) + padding
            for y in reversed(range(height))]
    pixels = b"".join(rows)
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return header + info + pixels


def write_bmp(path, width, height, colour):
    with open(path, "wb") as out:
        out.write(bmp_data(width, height, colour))


def bmp_bytes(width, height, seed):
    """A BMP whose pixels depend on the seed."""
    return bmp_data(width, height, lambda x, y: (seed % 256, ((height - 1 - y) * 11 + seed) % 256,
                                                 (x * 7 + seed) % 256))


class Screen:
    """A screenshot's pixels as rows of RGB bytes."""

    def __init__(self, png):
        ppm = subprocess.run(["convert", png, "-depth", "8", "ppm:-"], capture_output=True,
                             check=True).stdout
        # One whitespace byte ends the header; the pixels may start with bytes that look like more.
        header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", ppm)
        self.width, self.height = int(header[1]), int(header[2])
        data = ppm[header.end():]
        self.rows = [data[3 * self.width * y:3 * self.width * (y + 1)] for y in range(self.height)]

    def span(self, y, x0, x1):
        return self.rows[y][3 * x0:3 * x1]


def shows_tile(screen, reference, left, top, tolerance):
    """Whether the screen from (left, top) on holds a whole copy of the
    reference, tiled from any texel: its opaque texels within `tolerance`
    (transparent ones show the background through them)."""
    def screen_texel(x, y):
        return screen.rows[y][3 * x:3 * x + 3]

    def matches(row, column):
        for dy in range(reference.height):
            texels = reference.rows[(row + dy) % reference.height]
            for dx in range(reference.width):
                texel = texels[(column + dx) % reference.width]
                if texel[3] == 255 and any(abs(shown - wanted) > tolerance for shown, wanted in
                                           zip(screen_texel(left + dx, top + dy), texel)):
                    return False
        return True

    return any(matches(row, column) for row in range(reference.height)
               for column in range(reference.width))
