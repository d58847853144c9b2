"""Files and checks shared by the end-to-end tests."""
import os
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


def bmp_bytes(width, height, seed):
    """A 24-bit bottom-up BMP whose pixels depend on the seed."""
    stride = (width * 3 + 3) // 4 * 4
    rows = b"".join(
        bytes((x * 7 + seed) % 256 if c == 0 else (y * 11 + seed) % 256 if c == 1 else seed % 256
              for x in range(width) for c in range(3)).ljust(stride, b"\0")
        for y in range(height))
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
    return struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(rows), 0, 0, 14 + len(info)) + info + rows
