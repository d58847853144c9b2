"""The program as a native Wayland client of weston. On the headless backend
it starts and shows the texture at its true resolution on outputs of scale 1
and 2, read back through the compositor's screenshooter. The headless backend
has no input devices, so the keyboard is tried on weston's X11 backend inside
Xvfb, whose seat has one: Down shows the next file, Del trashes the shown one
and shows the one before, File ▸ Quit ends the program."""
import os
import shutil
import tempfile
import unittest

from compositor import Weston, WaylandProgram, weston_missing
from desktop import Display, _wait
from fixtures import BUILD_DIR, Screen, screenshot_dir, write_bmp

SIZE = (64, 32)
# The blue of every texel tells the textures apart; red and green give its place.
BLUES = {"a.bmp": 60, "b.bmp": 200}
OUTPUT = (1280, 800)


def texel(x, y, blue):
    return (x * 4, y * 8, blue)


def tiled_with(screen, blue):
    """Whether the output's lower right corner shows the texture of `blue` tiled
    at one texel per device pixel."""
    left, top = screen.width - 200, screen.height - 110
    first = screen.span(top, left, left + 1)
    if first[2] != blue or first[0] % 4 or first[1] % 8:
        return False
    tx, ty = first[0] // 4, first[1] // 8
    for row in range(96):
        expected = b"".join(bytes(texel((tx + x) % SIZE[0], (ty + row) % SIZE[1], blue))
                            for x in range(192))
        if screen.span(top + row, left, left + 192) != expected:
            return False
    return True


@unittest.skipIf(weston_missing(), weston_missing())
class WaylandTest(unittest.TestCase):
    def folder_with_textures(self):
        folder = tempfile.mkdtemp(prefix="mosaivo-e2e-wayland-")
        self.addCleanup(shutil.rmtree, folder, True)
        for name, blue in BLUES.items():
            write_bmp(os.path.join(folder, name), *SIZE, lambda x, y, blue=blue: texel(x, y, blue))
        return folder

    def compositor(self, backend, *options, env=None):
        weston = Weston(backend, f"--width={OUTPUT[0]}", f"--height={OUTPUT[1]}", *options, env=env)
        self.addCleanup(weston.close)
        return weston

    def program(self, weston, folder, *args):
        program = WaylandProgram(weston, BUILD_DIR, folder, args)
        self.addCleanup(program.close)
        return program

    def wait_shown(self, weston, program, name, blue):
        """The output once it shows the texture of `blue`, saved as `name`."""
        path = os.path.join(screenshot_dir(), name)

        def shown():
            if program.process.poll() is not None:
                raise AssertionError(f"the program ended ({program.process.returncode})")
            weston.screenshot(path)
            screen = Screen(path)
            return screen if tiled_with(screen, blue) else None

        return _wait(shown, 20, f"the texture of blue {blue} in {name}")

    def test_starts_and_shows_the_texture_at_its_true_resolution(self):
        for scale in (1, 2):
            with self.subTest(scale=scale):
                weston = self.compositor("headless-backend.so", f"--scale={scale}")
                folder = self.folder_with_textures()
                program = self.program(weston, folder, os.path.join(folder, "a.bmp"))
                screen = self.wait_shown(weston, program, f"wayland-scale-{scale}.png",
                                         BLUES["a.bmp"])
                # The output's size is given in units; its pixels are twice as many at scale 2.
                self.assertEqual((screen.width, screen.height), (OUTPUT[0] * scale, OUTPUT[1] * scale))

    def test_down_and_del_work_and_quit_ends_it(self):
        display = Display(OUTPUT[0] + 40, OUTPUT[1] + 60)
        self.addCleanup(display.close)
        weston = self.compositor("x11-backend.so", env=display.env)
        window = _wait(weston.x11_window, 10, "weston's X window")
        display.focus(window)
        folder = self.folder_with_textures()
        program = self.program(weston, folder, os.path.join(folder, "a.bmp"))
        self.wait_shown(weston, program, "wayland-keys-a.png", BLUES["a.bmp"])

        # The keys go to the file list from the first press.
        display.type_keys("Down")
        self.wait_shown(weston, program, "wayland-keys-b.png", BLUES["b.bmp"])
        display.type_keys("Delete")
        self.wait_shown(weston, program, "wayland-keys-after-del.png", BLUES["a.bmp"])
        self.assertEqual(sorted(os.listdir(folder)), ["a.bmp", "mosaivo", "mosaivo-decoder"])
        trash = os.path.join(program.env["XDG_DATA_HOME"], "Trash", "files")
        self.assertEqual(os.listdir(trash), ["b.bmp"])
        display.type_keys("alt+f", "q")
        self.assertEqual(program.process.wait(10), 0)


if __name__ == "__main__":
    unittest.main()
