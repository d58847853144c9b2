"""The tiled background on a scaled display: with QT_SCALE_FACTOR at 1.25, 1.5
and 2, the copies of the texture meet without seams, gaps or smears."""
import os
import unittest

from desktop import BASE_TITLE, DesktopTestCase, _wait
from fixtures import BUILD_DIR, Screen, screenshot_dir, write_bmp

# 64 × 48 scales to whole device pixels at every factor tested.
TILE = (64, 48)
LARGER_COLOUR = (200, 60, 20)


def texel(x, y):
    """A colour of its own for every pixel of the texture; none is grey like the
    window's background."""
    return (x * 4, y * 5, 128)


TEXELS = {bytes(texel(x, y)) for x in range(TILE[0]) for y in range(TILE[1])}


class ScaledDisplayTest(DesktopTestCase):
    def assert_same(self, pixels, shifted, first_column, message):
        """Pixel spans equal, or a failure naming the first screen column that differs."""
        if pixels != shifted:
            at = next(at for at in range(0, len(pixels), 3) if pixels[at:at + 3] != shifted[at:at + 3])
            self.fail(message.format(first_column + at // 3))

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
                period_x, period_y = (round(length * scale) for length in TILE)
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


if __name__ == "__main__":
    unittest.main()
