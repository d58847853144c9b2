"""The viewer as a user drives it: start-up, stepping with the arrow keys, the
tiles and the frame on screen, and quitting from the menu."""
import os
import unittest

from desktop import BASE_TITLE, DesktopTestCase
from fixtures import BUILD_DIR, make_texture, pixel, screenshot_dir


def file_title(path, width, height):
    return f"{BASE_TITLE} // {path} {width}x{height}"


class ViewerTest(DesktopTestCase):
    def setUp(self):
        self.folder = self.temp_folder("viewer")

    def start_here(self):
        return self.start(BUILD_DIR, self.folder)

    def test_starts_on_its_own_folder_and_steps_with_the_arrow_keys(self):
        textures = [("tex1.bmp", 64, 32), ("tex2.png", 40, 30), ("tex10.jpg", 50, 20)]
        for name, width, height in textures:
            make_texture(os.path.join(self.folder, name), width, height)
        program = self.start_here()
        program.wait_title(BASE_TITLE)
        program.focus_file_list()
        program.type_keys("Home")
        program.wait_title(file_title(os.path.join(self.folder, "tex1.bmp"), 64, 32))
        # Natural order: tex1, tex2, tex10; the PNG is not among the graphic types.
        program.type_keys("Down")
        program.wait_title(file_title(os.path.join(self.folder, "tex10.jpg"), 50, 20))
        program.type_keys("Up")
        program.wait_title(file_title(os.path.join(self.folder, "tex1.bmp"), 64, 32))

    def test_screen_shows_the_tiles_and_the_frame(self):
        path = os.path.join(self.folder, "stone.bmp")
        make_texture(path, 64, 32, solid="#c83214")
        program = self.start_here()
        program.focus_file_list()
        program.type_keys("Home")
        program.wait_title(file_title(path, 64, 32))
        shot = os.path.join(screenshot_dir(), "viewer-tiled.png")
        self.display.screenshot(shot)
        x, y, width, height = program.geometry()
        # Client area starts below the menu bar: find the preview by its frame.
        # Tiles cover the window to the right of the column, at every spot.
        for spot in [(x + width // 2, y + height // 2), (x + width - 3, y + height - 3),
                     (x + 400, y + 200)]:
            self.assertEqual(pixel(shot, *spot), (0xc8, 0x32, 0x14), spot)
        # The frame: a dark 4 px line around the preview at (158, 14) of the client area.
        frame = [pixel(shot, x + 157, yy) for yy in range(y, y + 120)]
        self.assertIn((0, 0, 0), frame)

    def test_alt_f_then_q_quits(self):
        program = self.start_here()
        program.wait_title(BASE_TITLE)
        program.type_keys("alt+f")
        program.type_keys("q")
        self.assertEqual(program.wait_exit(10), 0)


if __name__ == "__main__":
    unittest.main()
