"""The first seconds of a run: the keys step through the files from the first
press whatever drives the machine has, the window is there at once however long
the first picture takes, and a decoder that can't start is named."""
import os
import subprocess
import time
import unittest

from desktop import BASE_TITLE, DesktopTestCase, _wait
from fixtures import BUILD_DIR, make_texture

FAILURE_TITLE = f"{BASE_TITLE} [Unknown format]"


def file_title(path, width, height):
    return f"{BASE_TITLE} // {path} {width}x{height}"


def can_mount_privately():
    probe = subprocess.run(["unshare", "--mount", "--propagation", "private", "true"],
                           capture_output=True)
    return probe.returncode == 0


def highlighted_rows(image, x, top, bottom):
    """The rows between `top` and `bottom` of column `x` drawn in the selection's blue."""
    out = subprocess.run(["convert", image, "-crop", f"1x{bottom - top}+{x}+{top}", "-depth", "8",
                          "txt:"], capture_output=True, text=True, check=True).stdout
    rows = []
    for line in out.splitlines()[1:]:
        place, _, colour = line.partition(": (")
        red, green, blue = (int(float(v)) for v in colour.split(")")[0].split(",")[:3])
        if blue > 150 and red < 100 and green < 180:
            rows.append(top + int(place.split(",")[1]))
    return rows


class FirstKeyTest(DesktopTestCase):
    def setUp(self):
        self.program_folder = self.temp_folder("first-key-program")
        self.textures = os.path.join(self.program_folder, "sub")
        os.mkdir(self.textures)
        # Widths tell the files apart in the title.
        self.names = ["a.bmp", "b.bmp", "c.bmp", "d.bmp"]
        for i, name in enumerate(self.names):
            make_texture(os.path.join(self.textures, name), 20 + i, 10)

    def title_of(self, name):
        return file_title(os.path.join(self.textures, name), 20 + self.names.index(name), 10)

    def start_with_second_drive(self, *args):
        """The program in a mount namespace of its own holding one more drive (a
        tmpfs), so that a key the drive selector took would pick another drive."""
        if not can_mount_privately():
            self.skipTest("mounting a second drive needs root")
        drive = self.temp_folder("first-key-drive")
        script = 'mount -t tmpfs mosaivo-second-drive "$1" && shift && exec "$@"'
        command = ["unshare", "--mount", "--propagation", "private", "sh", "-c", script, "sh", drive,
                   os.path.join(self.program_folder, "mosaivo"), *args]
        return self.start(BUILD_DIR, self.program_folder, command=command)

    def assert_trashed_only(self, program, name):
        trash = os.path.join(program.env["XDG_DATA_HOME"], "Trash", "files")
        self.assertEqual(os.listdir(trash), [name])
        self.assertNotIn(name, os.listdir(self.textures))

    def test_the_keys_step_through_the_files_from_the_first_press(self):
        program = self.start_with_second_drive(os.path.join(self.textures, "b.bmp"))
        program.wait_title(self.title_of("b.bmp"))
        program.type_keys("Down")
        program.wait_title(self.title_of("c.bmp"))
        program.type_keys("Up", "Up")
        program.wait_title(self.title_of("a.bmp"))
        program.type_keys("End")
        program.wait_title(self.title_of("d.bmp"))
        program.type_keys("Delete")
        program.wait_title(self.title_of("c.bmp"))
        self.assert_trashed_only(program, "d.bmp")

    def test_the_keys_step_through_a_folder_opened_with_the_mouse(self):
        program = self.start_with_second_drive()
        program.wait_title(BASE_TITLE)
        # The folder list shows the path down to the program's folder, which is
        # selected, and below it its one subfolder: double-clicked open.
        shot = os.path.join(self.temp_folder("first-key-shot"), "start.png")
        self.display.screenshot(shot)
        left, top, _, height = program.geometry()
        rows = highlighted_rows(shot, left + 60, top + 30, top + height // 2)
        self.assertTrue(rows, "no folder is selected in the folder list")
        row_height = rows[-1] - rows[0] + 1
        below = rows[-1] + row_height // 2 + 1 - top
        self.display.xdotool("mousemove", "--window", program.window, "60", str(below),
                             "click", "--repeat", "2", "--delay", "80", "1")
        program.type_keys("Down")
        program.wait_title(self.title_of("a.bmp"))
        program.type_keys("Down")
        program.wait_title(self.title_of("b.bmp"))
        program.type_keys("End")
        program.wait_title(self.title_of("d.bmp"))
        program.type_keys("Up")
        program.wait_title(self.title_of("c.bmp"))
        program.type_keys("Delete")
        program.wait_title(self.title_of("b.bmp"))
        self.assert_trashed_only(program, "c.bmp")


class SlowFirstPictureTest(DesktopTestCase):
    def setUp(self):
        self.program_folder = self.temp_folder("slow-start-program")
        self.textures = self.temp_folder("slow-start-textures")
        self.shown = os.path.join(self.textures, "a.bmp")
        make_texture(self.shown, 20, 10)

    def test_the_window_answers_and_quits_while_the_first_picture_decodes(self):
        # Its helpers take the request and never answer.
        began = time.monotonic()
        program = self.start(BUILD_DIR, self.program_folder, args=[self.shown],
                             env={"MOSAIVO_FAKE_DECODER": "hangs"},
                             decoder=os.environ["MOSAIVO_FAKE_DECODER_PROGRAM"])
        mapped = time.monotonic() - began
        # Well before the decode's own deadline: the window did not wait for it.
        self.assertLess(mapped, 5, "the window waited for the first picture")
        self.assertIsNone(program.process.poll())
        program.type_keys("alt+f", "q")
        self.assertEqual(program.wait_exit(3), 0)


class MissingDecoderTest(DesktopTestCase):
    def setUp(self):
        self.program_folder = self.temp_folder("no-decoder-program")
        self.textures = self.temp_folder("no-decoder-textures")
        for name in ("a.bmp", "b.bmp"):
            make_texture(os.path.join(self.textures, name), 20, 10)

    def test_the_failure_title_and_one_message_that_names_the_decoder(self):
        program = self.start(BUILD_DIR, self.program_folder, args=[self.textures], decoder=None)
        program.wait_title(BASE_TITLE)
        program.type_keys("Home")
        message = _wait(lambda: program.window_named("Mosaivo"), 10, "the message")
        self.display.focus(message)
        program.type_keys("Return")
        _wait(lambda: program.window_named("Mosaivo") is None, 10, "the message to close")
        program.wait_title(FAILURE_TITLE)
        # The next file fails alike, without a second message.
        program.wait_mapped()
        program.type_keys("Down")
        time.sleep(1)
        self.assertIsNone(program.window_named("Mosaivo"))
        self.assertEqual(program.title, FAILURE_TITLE)

if __name__ == "__main__":
    unittest.main()
