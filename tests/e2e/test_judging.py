"""Judging a texture from the View menu: zooming out shows more copies, Ctrl+0
brings back the classic view pixel for pixel, and the status bar takes its
room below the client area with the left column still fitting above it."""
import os
import unittest

from desktop import BASE_TITLE, DesktopTestCase
from fixtures import BUILD_DIR, write_bmp

SIZE = 512


def texel(x, y):
    """Every pixel of a row differs, and so does every 2 × 2 block's mean."""
    return (x // 2, y // 2, 128 + 40 * ((x + y) % 2))


def horizontal_period(screen, row, left, right):
    """The smallest shift that maps the row's span onto itself, or None."""
    for shift in range(2, (right - left) // 2):
        if screen.span(row, left, right - shift) == screen.span(row, left + shift, right):
            return shift
    return None


class JudgingTest(DesktopTestCase):
    def setUp(self):
        self.folder = self.temp_folder("judging")
        self.path = os.path.join(self.folder, "stone.bmp")
        write_bmp(self.path, SIZE, SIZE, texel)
        self.program = self.start(BUILD_DIR, self.folder)
        self.program.focus_file_list()
        self.program.type_keys("Home")
        self.program.wait_title(f"{BASE_TITLE} // {self.path} {SIZE}x{SIZE}")
        self.place = self.program.geometry()

    def window(self, screen):
        x, y, width, height = self.place
        return [screen.span(row, x, x + width) for row in range(y, y + height)]

    def period(self, screen):
        """The tile period along a row below the preview, right of the column."""
        x, y, width, height = self.place
        return horizontal_period(screen, y + height - 40, x + 160, x + width)

    def test_zoom_out_shows_half_the_period_and_actual_size_restores_the_classic_view(self):
        start = self.shot("judging-100.png", lambda screen: self.period(screen) == SIZE)
        self.program.type_keys("ctrl+minus")
        half = self.shot("judging-50.png", lambda screen: self.period(screen) == SIZE // 2)
        x, y, width, height = self.place
        row = y + height - 40
        self.assertEqual(half.span(row, x + 160, x + 416), half.span(row - 256, x + 160, x + 416))
        self.assertEqual(self.program.title, f"{BASE_TITLE} // {self.path} {SIZE}x{SIZE}")
        self.program.type_keys("ctrl+0")
        again = self.shot("judging-back.png", lambda screen: self.period(screen) == SIZE)
        self.assertEqual(self.window(again), self.window(start))

    def test_status_bar_takes_the_bottom_and_the_column_fits_above_it(self):
        x, y, width, height = self.place
        texels = {bytes(texel(tx, ty)) for tx in range(SIZE) for ty in range(SIZE)}
        right = x + width - 5

        def bar_top(screen):
            """The first row from the bottom, at the right edge, that shows tiles."""
            for row in range(y + height - 1, y, -1):
                if screen.span(row, right, right + 1) in texels:
                    return row + 1
            return None

        self.shot("judging-no-bar.png", lambda screen: bar_top(screen) == y + height)
        self.program.type_keys("alt+v")
        self.program.type_keys("b")
        screen = self.shot("judging-status-bar.png",
                             lambda screen: (bar_top(screen) or y + height) < y + height - 10)
        top = bar_top(screen)
        bar = screen.span(top + 2, right, right + 1)
        self.assertNotIn(bar, texels)
        # The drop-down's box ends right above the bar: from its middle down to
        # the bar no row shows the tiles that lie beneath the column.
        for row in range(top - 10, top):
            self.assertNotIn(screen.span(row, x + 70, x + 71), texels, row)
        self.assertIn(screen.span(top - 40, x + 2, x + 3), texels)
        self.assertEqual(self.period(screen), SIZE)


if __name__ == "__main__":
    unittest.main()
