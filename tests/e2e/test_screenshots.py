"""The pictures of the program that the README shows: the main window with a
tiled texture, and the About dialog over it. They are written to the screenshot
folder; scripts/screenshots points that folder at docs/screenshots."""
import os
import shutil
import subprocess
import tempfile
import unittest

from desktop import BASE_TITLE, DesktopTestCase, _wait
from fixtures import BUILD_DIR, pixel, screenshot_dir

SCREEN = (1024, 640)
# A fixed folder name, so that the regenerated pictures differ only where the
# program does.
FOLDER = os.path.join(tempfile.gettempdir(), "mosaivo-screenshots", "Textures")


def make_bricks(path):
    """A 96 × 48 brick wall in running bond that tiles without seams."""
    bricks = ["rectangle 2,2 45,21", "rectangle 50,2 93,21",
              "rectangle 0,26 21,45", "rectangle 26,26 69,45", "rectangle 74,26 95,45"]
    draw = [arg for brick in bricks for arg in ("-draw", brick)]
    subprocess.run(["convert", "-size", "96x48", "xc:#8a8070", "-fill", "#a0442c", *draw,
                    "-seed", "3", "-attenuate", "0.3", "+noise", "Uniform",
                    "-type", "TrueColor", f"BMP3:{path}"], check=True)


def make_stone(path):
    """A 128 × 128 mottled stone, mirrored so that it tiles."""
    subprocess.run(["convert", "-size", "64x64", "-seed", "4", "plasma:peru-saddlebrown",
                    "(", "+clone", "-flop", ")", "+append", "(", "+clone", "-flip", ")", "-append",
                    "-type", "TrueColor", f"BMP3:{path}"], check=True)


class ScreenshotTest(DesktopTestCase):
    screen = SCREEN

    def setUp(self):
        shutil.rmtree(os.path.dirname(FOLDER), ignore_errors=True)
        os.makedirs(FOLDER)
        self.addCleanup(shutil.rmtree, os.path.dirname(FOLDER), ignore_errors=True)

    def shoot(self, name):
        """A screenshot taken once the screen has stopped changing, without the
        time stamps that would make every regenerated file differ."""
        path = os.path.join(screenshot_dir(), name)
        shots = []

        def settled():
            self.display.screenshot(path)
            shots.append(subprocess.run(["convert", path, "rgb:-"], capture_output=True,
                                        check=True).stdout)
            return len(shots) > 1 and shots[-1] == shots[-2]

        _wait(settled, 10, f"a still screen for {name}")
        subprocess.run(["convert", path, "-strip", "-define", "png:exclude-chunk=date,time", path],
                       check=True)
        return path

    def test_main_window_and_about_dialog(self):
        bricks = os.path.join(FOLDER, "bricks.bmp")
        make_bricks(bricks)
        make_stone(os.path.join(FOLDER, "stone.bmp"))
        program = self.start(BUILD_DIR, FOLDER)
        program.wait_title(BASE_TITLE)
        x, y, width, height = program.geometry()
        corner = (x + width - 2, y + height - 2)
        background = pixel(self.shoot("main-window.png"), *corner)
        program.focus_file_list()
        program.type_keys("Home")
        program.wait_title(f"{BASE_TITLE} // {bricks} 96x48")
        # The title changes just before the tiles are painted.
        _wait(lambda: pixel(self.shoot("main-window.png"), *corner) != background, 10, "the tiles")

        program.type_keys("alt+question", "i")
        dialog = _wait(lambda: self.display.xdotool("search", "--all", "--onlyvisible", "--pid",
                                                    str(program.process.pid), "--name", "^Mosaivo$"),
                       10, "the About dialog")
        self.display.focus(dialog.split()[0])
        self.shoot("about-dialog.png")


if __name__ == "__main__":
    unittest.main()
