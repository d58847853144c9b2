"""Where the program starts and how it follows the folder: a file given on the
command line, a file another program saves meanwhile, and the installed
launcher's Exec line run as the desktop runs it."""
import os
import shlex
import subprocess
import unittest

from desktop import BASE_TITLE, DesktopTestCase
from fixtures import BUILD_DIR, make_texture


def file_title(path, width, height):
    return f"{BASE_TITLE} // {path} {width}x{height}"


class StartTest(DesktopTestCase):
    def setUp(self):
        self.program_folder = self.temp_folder("start-program")
        self.textures = self.temp_folder("start-textures")

    def test_a_file_argument_starts_with_that_file_shown(self):
        for name in ("a.bmp", "b.gif", "c.jpg"):
            make_texture(os.path.join(self.textures, name), 40, 20)
        shown = os.path.join(self.textures, "b.gif")
        program = self.start(BUILD_DIR, self.program_folder, args=[shown])
        program.wait_title(file_title(shown, 40, 20))

    def test_a_file_saved_by_another_program_shows_up(self):
        first = os.path.join(self.textures, "a.bmp")
        make_texture(first, 30, 30)
        program = self.start(BUILD_DIR, self.program_folder, args=[first])
        program.wait_title(file_title(first, 30, 30))
        saved = os.path.join(self.textures, "z.bmp")
        make_texture(saved, 24, 12)
        program.focus_file_list()
        # Within a second the list holds it; End then goes to it.
        for _ in range(20):
            program.type_keys("End")
            if program.title == file_title(saved, 24, 12):
                break
            subprocess.run(["sleep", "0.1"])
        program.wait_title(file_title(saved, 24, 12))

    def test_the_installed_launcher_opens_the_file_it_is_given(self):
        prefix = os.path.join(self.temp_folder("start-prefix"), "usr")
        subprocess.run(["cmake", "--install", BUILD_DIR, "--prefix", prefix],
                       check=True, capture_output=True)
        launcher = os.path.join(prefix, "share/applications/mosaivo.desktop")
        with open(launcher, encoding="utf-8") as entry:
            exec_line = next(line.split("=", 1)[1].strip() for line in entry
                             if line.startswith("Exec="))
        texture = os.path.join(self.textures, "with space.bmp")
        make_texture(texture, 16, 8)
        # As the desktop does: %f becomes the file, the program is found on PATH.
        command = [texture if word == "%f" else word for word in shlex.split(exec_line)]
        env = {"PATH": os.path.join(prefix, "bin") + os.pathsep + os.environ["PATH"]}
        command[0] = subprocess.run(["sh", "-c", f"command -v {shlex.quote(command[0])}"],
                                    env=env, capture_output=True, text=True, check=True).stdout.strip()
        self.assertEqual(command[0], os.path.join(prefix, "bin", "mosaivo"))
        program = self.start(self.program_folder, self.program_folder, env=env, command=command)
        program.wait_title(file_title(texture, 16, 8))


if __name__ == "__main__":
    unittest.main()
