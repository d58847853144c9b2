"""The seams of whole folders: `mosaivo --seams` scores the shipped samples and
names a damaged file without any display, and View ▸ Sort by Seams lists the
seamed sample first until it is turned off again."""
import os
import re
import shutil
import subprocess
import tempfile
import unittest

from desktop import BASE_TITLE, DesktopTestCase, _wait
from fixtures import BUILD_DIR

SAMPLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "samples")
# name: size, in the file list's order
SAMPLE_SIZES = {"bricks.bmp": "64x32", "cobbles.dib": "48x48", "stone.jpg": "128x128",
                "sunset-seam.bmp": "96x64", "weave.gif": "32x32"}
SEAMED = "sunset-seam.bmp"


def copy_samples(folder):
    for name in SAMPLE_SIZES:
        shutil.copy(os.path.join(SAMPLES, name), folder)


class SeamsOnTheCommandLineTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="mosaivo-e2e-seams-")
        self.addCleanup(shutil.rmtree, self.folder, True)
        copy_samples(self.folder)
        # A bitmap cut off inside its header.
        with open(os.path.join(self.folder, "damaged.bmp"), "wb") as damaged:
            damaged.write(b"BM\x36\x10\x00\x00\x00\x00")

    def run_seams(self, *paths):
        env = {name: value for name, value in os.environ.items()
               if name not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        return subprocess.run([os.path.join(BUILD_DIR, "mosaivo"), "--seams", *paths],
                              env=env, capture_output=True, timeout=60, stdin=subprocess.DEVNULL)

    def test_a_folder_gives_a_line_per_picture_in_list_order_and_names_the_damaged_one(self):
        done = self.run_seams(self.folder)
        lines = [line.split("\t") for line in done.stdout.decode().splitlines()]
        self.assertEqual([fields[3] for fields in lines],
                         [os.path.join(self.folder, name) for name in SAMPLE_SIZES])
        for (horizontal, vertical, size, path) in lines:
            name = os.path.basename(path)
            self.assertEqual(size, SAMPLE_SIZES[name])
            self.assertRegex(horizontal + " " + vertical, r"^\d+\.\d \d+\.\d$")
            if name == SEAMED:
                self.assertLess(float(horizontal), 1.5, name)
                self.assertGreaterEqual(float(vertical), 2, name)
            else:
                self.assertLess(max(float(horizontal), float(vertical)), 1.5, name)
        damaged = os.path.join(self.folder, "damaged.bmp")
        self.assertRegex(done.stderr.decode(), rf"(?m)^mosaivo: {re.escape(damaged)}: \S.*$")
        self.assertEqual(done.returncode, 1)

    def test_files_in_the_order_given_and_a_missing_one(self):
        missing = os.path.join(self.folder, "missing.png")
        seamed = os.path.join(self.folder, SEAMED)
        stone = os.path.join(self.folder, "stone.jpg")
        done = self.run_seams(seamed, missing, stone)
        self.assertEqual([line.split("\t")[3] for line in done.stdout.decode().splitlines()],
                         [seamed, stone])
        self.assertEqual(done.stderr.decode().splitlines(), [f"mosaivo: {missing}: No such file or directory"])
        self.assertEqual(done.returncode, 1)
        done = self.run_seams(stone)
        self.assertEqual((done.returncode, done.stderr), (0, b""))


class SortBySeamsTest(DesktopTestCase):
    def test_the_seamed_sample_comes_first_and_turning_it_off_restores_the_classic_order(self):
        folder = self.temp_folder("sort-by-seams")
        copy_samples(folder)
        program = self.start(BUILD_DIR, folder)
        program.focus_file_list()

        def first_entry_is(name):
            path = os.path.join(folder, name)
            expected = f"{BASE_TITLE} // {path} {SAMPLE_SIZES[name]}"

            def shown():
                program.type_keys("End", "Home")
                return program.title == expected

            _wait(shown, 20, f"{name} first in the list")

        first_entry_is("bricks.bmp")
        program.type_keys("alt+v", "s")
        first_entry_is(SEAMED)
        program.type_keys("alt+v", "s")
        first_entry_is("bricks.bmp")


if __name__ == "__main__":
    unittest.main()
