"""Textures on scaled displays: with QT_SCALE_FACTOR above 1 the texture keeps
its true resolution (one texel per device pixel at Actual Size) while the
column, the preview's place and the frame scale with the window; the copies
meet without seams, gaps or smears at whole and fractional factors."""
import os
import unittest

from desktop import BASE_TITLE, DesktopTestCase, _wait
from fixtures import BUILD_DIR, Screen, screenshot_dir, write_bmp

# The texture of the seam checks; its copies are 64 × 48 device pixels at every factor.
TILE = (64, 48)
LARGER_COLOUR = (200, 60, 20)


def texel(x, y):
    """A colour of its own for every pixel of the texture; none is grey like the
    window's background."""
    return (x * 4, y * 5, 128)


TEXELS = {bytes(texel(x, y)) for x in range(TILE[0]) for y in range(TILE[1])}


class PixelAssertions:
    def assert_same(self, pixels, shifted, first_column, message):
        """Pixel spans equal, or a failure naming the first screen column that differs."""
        if pixels != shifted:
            at = next(at for at in range(0, len(pixels), 3) if pixels[at:at + 3] != shifted[at:at + 3])
            self.fail(message.format(first_column + at // 3)
                      + f": {tuple(pixels[at:at + 3])} against {tuple(shifted[at:at + 3])}")


class ScaledDisplayTest(PixelAssertions, DesktopTestCase):

    def screenshot_of_texture(self, scale):
        """A screenshot of the program at `scale` showing the texture, and the window's
        place on it. A larger picture is shown first, so the preview shrinks and
        the part it uncovers is painted again."""
        folder = self.temp_folder("scaling")
        texture, larger = os.path.join(folder, "a.bmp"), os.path.join(folder, "b.bmp")
        write_bmp(texture, *TILE, texel)
        write_bmp(larger, 201, 143, lambda x, y: LARGER_COLOUR)
        program = self.start(BUILD_DIR, folder, env={"QT_SCALE_FACTOR": str(scale)})
        program.wait_title(BASE_TITLE)
        x, y, width, height = program.geometry()
        program.focus_file_list()
        program.type_keys("Home", "Down")
        program.wait_title(f"{BASE_TITLE} // {larger} 201x143")
        program.type_keys("Up")
        program.wait_title(f"{BASE_TITLE} // {texture} {TILE[0]}x{TILE[1]}")
        # The title changes just before the tiles are painted over the larger picture's.
        shot = os.path.join(screenshot_dir(), f"scaled-{scale}.png")

        def tiled():
            self.display.screenshot(shot)
            screen = Screen(shot)
            corner = screen.span(y + height - 1, x + width - 1, x + width)
            return screen if corner != bytes(LARGER_COLOUR) else None

        return _wait(tiled, 10, "the tiles"), (x, y, width, height)

    def test_tiles_meet_without_seams(self):
        for scale in (1.25, 1.5, 2):
            with self.subTest(scale=scale):
                screen, (x, y, width, height) = self.screenshot_of_texture(scale)
                # One texel per device pixel, whatever the factor.
                period_x, period_y = TILE
                # Right of the preview's frame and below the menu bar, down to the
                # window's edge, the background is all tiles.
                left, top = x + int(240 * scale), y + int(40 * scale)
                right, bottom = x + width, y + height
                for row in range(top, bottom - period_y):
                    self.assert_same(screen.span(row, left, right - period_x),
                                     screen.span(row, left + period_x, right), left,
                                     f"row {row}, column {{}}: not as one period to the right")
                    self.assert_same(screen.span(row, left, right),
                                     screen.span(row + period_y, left, right), left,
                                     f"row {row}, column {{}}: not as one period below")
                # One period holds every texel's colour and no other: no background
                # colour from a gap, no blend from a smear.
                block = b"".join(screen.span(row, left, left + period_x)
                                 for row in range(top, top + period_y))
                colours = {block[at:at + 3] for at in range(0, len(block), 3)}
                self.assertFalse(colours - TEXELS, "colours that are in no texel")
                self.assertFalse(TEXELS - colours, "texels that are not on screen")


# The texture of the HiDPI checks: 64 × 32, each texel its own colour, and
# neighbours differ in blue, so a texel drawn 2 × 2 shows at once.
TRUE_SIZE = (64, 32)
FRAME = b"\0\0\0"  # the window-text colour the frame is drawn in


def true_texel(x, y):
    return (x * 4, y * 8, 100 + 50 * ((x + y) % 2))


def texture_row(y, zoom, start, length):
    """`length` pixels of the texture tiled along a row at `zoom`, from column
    `start` of the tiling: the bytes a screen row of the tiles holds."""
    period = TRUE_SIZE[0] * zoom
    one = b"".join(bytes(true_texel(x // zoom, (y // zoom) % TRUE_SIZE[1])) for x in range(period))
    repeats = (start % period + length) // period + 1
    return (one * repeats)[3 * (start % period):3 * (start % period + length)]


class TrueResolutionTest(PixelAssertions, DesktopTestCase):
    """A 2560 × 1600 screen, as a 4K laptop's at scale 2 is in units 1280 × 800."""

    screen = (2560, 1600)

    def start_on_texture(self, factor):
        folder = self.temp_folder("true-resolution")
        self.path = os.path.join(folder, "texture.bmp")
        write_bmp(self.path, *TRUE_SIZE, true_texel)
        self.program = self.start(BUILD_DIR, folder, env={"QT_SCALE_FACTOR": str(factor)})
        self.program.focus_file_list()
        self.program.type_keys("Home")
        self.program.wait_title(f"{BASE_TITLE} // {self.path} {TRUE_SIZE[0]}x{TRUE_SIZE[1]}")

    def client_origin(self, screen, zoom):
        """The client area's top-left device pixel: the window's left edge and the
        first row below the menu bar, where the tiles start, at the right edge."""
        x, y, width, height = self.program.geometry()
        right = x + width - 1
        for row in range(y, y + height):
            if screen.span(row, right, right + 1) == texture_row(0, zoom, width - 1, 1):
                return x, row
        return None

    def shot(self, name, zoom):
        """A screenshot once the tiles at `zoom` are on it, and the client's origin."""
        path = os.path.join(screenshot_dir(), name)
        x, y, width, height = self.program.geometry()

        def tiled():
            self.display.screenshot(path)
            screen = Screen(path)
            origin = self.client_origin(screen, zoom)
            bottom = y + height - 1
            if origin and screen.span(bottom, x, x + width)[-3 * 200:] == \
                    texture_row(bottom - origin[1], zoom, width - 200, 200):
                return screen, origin
            return None

        return _wait(tiled, 10, f"the tiles at zoom {zoom}")

    def assert_true_resolution(self, screen, origin, factor, zoom):
        """Tiles, preview and frame as the design places them, in device pixels:
        the preview at (160, 16) units and the frame's 4 units around it scale by
        `factor`, the texture's texels are `zoom` device pixels wide."""
        ox, oy = origin
        x, y, width, height = self.program.geometry()
        tile_w, tile_h = TRUE_SIZE[0] * zoom, TRUE_SIZE[1] * zoom
        # The frame's outline: 4 units wide, its inner edge on the preview's.
        inner = (ox + 160 * factor, oy + 16 * factor, ox + 160 * factor + tile_w,
                 oy + 16 * factor + tile_h)
        outer = (inner[0] - 4 * factor, inner[1] - 4 * factor, inner[2] + 4 * factor,
                 inner[3] + 4 * factor)
        line = 4 * factor
        for row in range(outer[1], outer[3]):
            if inner[1] <= row < inner[3]:
                # The frame's sides, and between them the preview: the texture's
                # own pixels from its top-left texel.
                expected = FRAME * line + texture_row(row - inner[1], zoom, 0, tile_w) + FRAME * line
            else:
                expected = FRAME * (outer[2] - outer[0])
            self.assert_same(screen.span(row, outer[0], outer[2]), expected, outer[0],
                             f"frame and preview, row {row}, column {{}}")
        # The tiles, from the client's origin, right of the frame down to the bottom.
        for row in range(oy, y + height):
            self.assert_same(screen.span(row, outer[2], x + width),
                             texture_row(row - oy, zoom, outer[2] - ox, x + width - outer[2]),
                             outer[2], f"tiles, row {row}, column {{}}")

    def test_actual_size_is_one_texel_per_device_pixel(self):
        for factor in (1, 2):
            with self.subTest(factor=factor):
                self.start_on_texture(factor)
                screen, origin = self.shot(f"true-resolution-{factor}x.png", 1)
                self.assert_true_resolution(screen, origin, factor, 1)
                self.program.close()

    def test_zoom_in_doubles_the_texels_and_the_frame_follows(self):
        self.start_on_texture(2)
        self.program.type_keys("ctrl+equal")
        screen, origin = self.shot("true-resolution-2x-zoomed.png", 2)
        self.assert_true_resolution(screen, origin, 2, 2)
        self.assertEqual(self.program.title,
                         f"{BASE_TITLE} // {self.path} {TRUE_SIZE[0]}x{TRUE_SIZE[1]}")


if __name__ == "__main__":
    unittest.main()
