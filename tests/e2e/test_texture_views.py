"""What a texture holds, seen through View ▸ Channels, Level, Layer and Exposure
driven by their access keys (Alt+V, then the letters): the tiles of each
channel, of the next level, of the next cube face and of linear light a stop
or two brighter read back from the screen against the texels the file holds;
with the defaults the window shows exactly what it shows of the same picture
as a BMP."""
import os
import struct
import unittest

from desktop import BASE_TITLE, DesktopTestCase
from fixtures import BUILD_DIR, shows_tile, write_bmp

SIDE = 8
LEVELS = 2
FACES = 6


def colour(face, level, x, y):
    """Each texel of each image its own: no level is a downscale of another."""
    return ((30 * x + 5 + 17 * level) % 256, (30 * y + 9 + 23 * face) % 256,
            36 * face + 20 * level + 10)


def cube_dds(path):
    """An opaque cube map of 32-bit BGRX texels, two levels a face."""
    pixel_format = struct.pack("<II4sIIIII", 32, 0x40, b"\0\0\0\0", 32, 0xFF0000, 0xFF00, 0xFF, 0)
    header = struct.pack("<IIIIIII44x", 124, 0x2100F, SIDE, SIDE, 4 * SIDE, 0, LEVELS)
    caps = struct.pack("<IIII4x", 0x401008, 0xFE00, 0, 0)
    data = b""
    for face in range(FACES):
        for level in range(LEVELS):
            side = SIDE >> level
            for y in range(side):
                for x in range(side):
                    red, green, blue = colour(face, level, x, y)
                    data += bytes((blue, green, red, 255))
    with open(path, "wb") as out:
        out.write(b"DDS " + header + pixel_format + caps + data)


# RGBE of a linear 0.25 grey, and of a red of 1.0 at one texel so that the
# tiles stay a pattern however bright.
QUARTER, RED = bytes((128, 128, 128, 127)), bytes((128, 0, 0, 129))
RED_TEXEL = (5, 6)


def light_hdr(path):
    """A Radiance picture of SIDE × SIDE flat (not run-length) scanlines."""
    pixels = b"".join(RED if (x, y) == RED_TEXEL else QUARTER
                      for y in range(SIDE) for x in range(SIDE))
    with open(path, "wb") as out:
        out.write(b"#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y %d +X %d\n" % (SIDE, SIDE) + pixels)


class Texels:
    """An image as shows_tile reads it: RGBA tuples, row by row."""

    def __init__(self, side, texel):
        self.width = self.height = side
        self.rows = [[(*texel(x, y), 255) for x in range(side)] for y in range(side)]


def image(face, level, channel=None):
    """Image `level` of `face`, in colour or one channel (0, 1, 2) as grey."""
    def texel(x, y):
        rgb = colour(face, level, x, y)
        return rgb if channel is None else (rgb[channel],) * 3

    return Texels(SIDE >> level, texel)


def light(grey):
    """The Radiance picture as shown, its 0.25 grey shown as `grey`."""
    return Texels(SIDE, lambda x, y: (255, 0, 0) if (x, y) == RED_TEXEL else (grey,) * 3)


class TextureViewsTest(DesktopTestCase):
    def setUp(self):
        self.folder = self.temp_folder("views")
        self.cube = os.path.join(self.folder, "a-sky.dds")
        self.bmp = os.path.join(self.folder, "b-sky.bmp")
        self.hdr = os.path.join(self.folder, "c-light.hdr")
        cube_dds(self.cube)
        light_hdr(self.hdr)
        write_bmp(self.bmp, SIDE, SIDE, lambda x, y: colour(0, 0, x, y))
        # Opened by name: the filter moves to one that lists both files.
        self.program = self.start(BUILD_DIR, self.folder, args=[self.cube])
        self.place = self.program.geometry()

    def tiles_show(self, expected):
        """Whether the tiles right of the column, near the bottom, are copies of `expected`."""
        x, y, width, height = self.place
        left, top = x + width - 3 * SIDE, y + height - 3 * SIDE
        return lambda screen: shows_tile(screen, expected, left, top, 0)

    def tiles(self, screen):
        """The client area right of the left column, where only tiles lie."""
        x, y, width, height = self.place
        return [screen.span(row, x + 160, x + width) for row in range(y + height // 2, y + height)]

    def choose(self, *letters):
        """A View menu item by its access keys."""
        self.program.type_keys("alt+v")
        for letter in letters:
            self.program.type_keys(letter)

    def test_channels_level_and_face_tile_what_the_file_holds_and_the_defaults_are_unchanged(self):
        self.program.type_keys("Down")
        self.program.wait_title(f"{BASE_TITLE} // {self.bmp} {SIDE}x{SIDE}")
        classic = self.tiles(self.shot("views-bmp.png", self.tiles_show(image(0, 0))))
        self.program.type_keys("Up")
        self.program.wait_title(f"{BASE_TITLE} // {self.cube} {SIDE}x{SIDE}")
        self.assertEqual(self.tiles(self.shot("views-colour.png", self.tiles_show(image(0, 0)))),
                         classic)

        for letter, channel in (("r", 0), ("g", 1), ("b", 2)):
            self.choose("n", letter)
            self.shot(f"views-channel-{letter}.png", self.tiles_show(image(0, 0, channel)))
        self.choose("n", "a")  # opaque: alpha is white everywhere
        self.shot("views-channel-a.png",
                  self.tiles_show(Texels(SIDE, lambda x, y: (255, 255, 255))))
        self.choose("n", "c")

        self.choose("l", "n")
        self.shot("views-level-1.png", self.tiles_show(image(0, 1)))
        self.choose("y", "e")
        self.shot("views-face-1-level-1.png", self.tiles_show(image(1, 1)))
        self.choose("l", "t")
        self.shot("views-face-1.png", self.tiles_show(image(1, 0)))
        self.assertEqual(self.program.title, f"{BASE_TITLE} // {self.cube} {SIDE}x{SIDE}")

        # Back to the defaults: the classic pixels again.
        self.choose("y", "r")
        back = self.shot("views-back.png", self.tiles_show(image(0, 0)))
        self.assertEqual(self.tiles(back), classic)

    def test_exposure_brightens_linear_light_a_stop_at_a_time_and_resets_to_the_classic_pixels(self):
        self.program.type_keys("Down", "Down")
        self.program.wait_title(f"{BASE_TITLE} // {self.hdr} {SIDE}x{SIDE}")
        # A linear 0.25 shows 137 as stored, 188 a stop brighter, 255 two.
        classic = self.tiles(self.shot("exposure-0.png", self.tiles_show(light(137))))
        self.choose("x", "b")
        one_stop = self.tiles(self.shot("exposure-plus-1.png", self.tiles_show(light(188))))
        self.choose("x", "b")
        self.shot("exposure-plus-2.png", self.tiles_show(light(255)))
        self.choose("x", "d")
        self.assertEqual(self.tiles(self.shot("exposure-back-to-1.png",
                                              self.tiles_show(light(188)))), one_stop)
        self.choose("x", "r")
        back = self.shot("exposure-reset.png", self.tiles_show(light(137)))
        self.assertEqual(self.tiles(back), classic)
        self.assertEqual(self.program.title, f"{BASE_TITLE} // {self.hdr} {SIDE}x{SIDE}")


if __name__ == "__main__":
    unittest.main()
