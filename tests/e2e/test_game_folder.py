"""A game's texture folder walked with Down: TGA, DDS and KTX2 files that other
tools wrote, each shown in turn, its tiles on screen texel for texel as the
reference decode beside it in the codec tests' data has them."""
import os
import subprocess
import unittest

from desktop import BASE_TITLE, DesktopTestCase, _wait
from fixtures import BUILD_DIR, Screen, screenshot_dir, shows_tile

DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "platform", "picture", "data")
# name in the game folder, in list order: the file, its reference decode, and
# how far a channel may stray from it (a Basis Universal transcode is near,
# not exact).
TEXTURES = [("a-wall.tga", "im_24.tga", "im_24.png", 0),
            ("b-floor.dds", "im_dxt1.dds", "im_dxt1.png", 0),
            ("c-metal.ktx2", "basisu_uastc.ktx2", "basisu_uastc.png", 2),
            ("d-rust.ktx2", "basisu_etc1s.ktx2", "basisu_etc1s_level0.png", 2)]


class Reference:
    """A picture's texels as RGBA tuples, row by row."""

    def __init__(self, png):
        size = subprocess.run(["identify", "-format", "%w %h", png], capture_output=True,
                              text=True, check=True).stdout
        self.width, self.height = (int(value) for value in size.split())
        data = subprocess.run(["convert", png, "-depth", "8", "rgba:-"], capture_output=True,
                              check=True).stdout
        self.rows = [[tuple(data[4 * (y * self.width + x):4 * (y * self.width + x) + 4])
                      for x in range(self.width)] for y in range(self.height)]


class GameFolderTest(DesktopTestCase):
    def test_down_walks_tga_dds_and_ktx2_textures_and_shows_the_tiles_of_each(self):
        folder = self.temp_folder("game-folder")
        for name, source, _, _ in TEXTURES:
            with open(os.path.join(DATA, source), "rb") as data, \
                    open(os.path.join(folder, name), "wb") as copy:
                copy.write(data.read())
        first = os.path.join(folder, TEXTURES[0][0])
        program = self.start(BUILD_DIR, folder, args=[first])
        x, y, width, height = program.geometry()
        # Below the preview, right of the left column: tiles only.
        left, top = x + width // 2, y + height - 80
        for index, (name, _, png, tolerance) in enumerate(TEXTURES):
            if index > 0:
                program.type_keys("Down")
            reference = Reference(os.path.join(DATA, png))
            path = os.path.join(folder, name)
            program.wait_title(f"{BASE_TITLE} // {path} {reference.width}x{reference.height}")
            shot = os.path.join(screenshot_dir(), f"game-folder-{index}.png")

            def tiled():
                self.display.screenshot(shot)
                return shows_tile(Screen(shot), reference, left, top, tolerance)

            _wait(tiled, 10, f"the tiles of {name}")


if __name__ == "__main__":
    unittest.main()
