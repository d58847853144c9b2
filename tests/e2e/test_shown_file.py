"""Whatever the user does, the title names the selected file and Del trashes
exactly that file: right clicks, typing ahead during a slow load, fast Dels."""
import os
import subprocess
import unittest

from desktop import BASE_TITLE, DesktopTestCase
from fixtures import BUILD_DIR, bmp_bytes, make_texture


class ShownFileTest(DesktopTestCase):
    def setUp(self):
        self.folder = self.temp_folder("shown")

    def textures(self, folder, count, prefix="tex"):
        names = [f"{prefix}{i}.bmp" for i in range(count)]
        for i, name in enumerate(names):
            make_texture(os.path.join(folder, name), 20 + i, 10)
        return names

    def start_on_first_entry(self):
        program = self.start(BUILD_DIR, self.folder)
        program.wait_title(BASE_TITLE)
        program.focus_file_list()
        program.type_keys("Home")
        return program

    def trashed(self, program):
        folder = os.path.join(program.env["XDG_DATA_HOME"], "Trash", "files")
        return sorted(os.listdir(folder)) if os.path.isdir(folder) else []

    def title_of(self, folder, name, width, height=10):
        return f"{BASE_TITLE} // {folder}/{name} {width}x{height}"

    def test_a_right_click_moves_nothing_and_del_trashes_the_shown_file(self):
        # Enough files that the lower part of the list, where the click goes, holds entries.
        self.textures(self.folder, 40)
        program = self.start_on_first_entry()
        program.wait_title(self.title_of(self.folder, "tex0.bmp", 20))
        _, _, _, height = program.geometry()
        for button in ("3", "2"):
            self.display.xdotool("mousemove", "--window", program.window, "70",
                                 str(int(height * 0.9)), "click", button)
        program.type_keys("Delete")
        program.wait_title(self.title_of(self.folder, "tex1.bmp", 21))
        self.assertEqual(self.trashed(program), ["tex0.bmp"])

    def test_typing_into_a_subfolder_during_a_slow_load(self):
        # A large progressive JPEG keeps the loader busy while the keys queue up.
        subprocess.run(["convert", "-size", "10000x10000", "gradient:#208040-#e0c020",
                        "-interlace", "JPEG", os.path.join(self.folder, "a_slow.jpg")], check=True)
        self.textures(self.folder, 2)
        sub = os.path.join(self.folder, "sub")
        os.mkdir(sub)
        self.textures(sub, 3, prefix="sub")
        program = self.start(BUILD_DIR, self.folder)
        program.wait_title(BASE_TITLE)
        program.focus_file_list()
        # Home starts the slow load; the rest arrives while it runs: the next
        # file, then the folder list, its last entry (sub) opened, which puts
        # the keys on the file list, and onto its second entry, the index the
        # first folder's next file had.
        self.display.xdotool("key", "--clearmodifiers", "--delay", "20", "Home", "Down",
                             "shift+Tab", "End", "Return", "Home", "Down")
        program.wait_title(self.title_of(sub, "sub1.bmp", 21), timeout=30)
        program.type_keys("Delete")
        program.wait_title(self.title_of(sub, "sub0.bmp", 20))
        self.assertEqual(self.trashed(program), ["sub1.bmp"])
        self.assertEqual(sorted(os.listdir(self.folder)), ["a_slow.jpg", "mosaivo",
                                                           "mosaivo-decoder", "sub",
                                                           "tex0.bmp", "tex1.bmp"])

    def test_a_held_key_shows_the_entry_it_stops_on_and_none_it_passed(self):
        # Large progressive JPEGs: each decode takes far longer than a key's
        # repeat, so every entry the key passes is left before it could show.
        slow = os.path.join(self.folder, "slow.jpg")
        subprocess.run(["convert", "-size", "4096x4096", "plasma:fractal", "-interlace", "JPEG",
                        slow], check=True)
        names = [f"tex{i:02}.jpg" for i in range(13)]
        for name in names:
            os.link(slow, os.path.join(self.folder, name))
        os.remove(slow)
        program = self.start(BUILD_DIR, self.folder, args=(os.path.join(self.folder, names[0]),))
        program.wait_title(self.title_of(self.folder, names[0], 4096, 4096), timeout=30)
        spy = subprocess.Popen(["xprop", "-spy", "-id", program.window, "_NET_WM_NAME"],
                               env=self.display.env, stdout=subprocess.PIPE, text=True)
        self.addCleanup(spy.wait)
        self.addCleanup(spy.kill)
        # Ten presses 30 ms apart, as a held key repeats.
        self.display.xdotool("key", "--clearmodifiers", "--delay", "30", *["Down"] * 10)
        program.wait_title(self.title_of(self.folder, names[10], 4096, 4096), timeout=30)
        program.type_keys("Down")
        program.wait_title(self.title_of(self.folder, names[11], 4096, 4096), timeout=30)
        spy.kill()
        titles = [line.rsplit("/", 1)[-1].split()[0] for line in spy.communicate()[0].splitlines()]
        # The first press may find its neighbour decoded ahead; after that no
        # entry the key passed over is ever shown.
        shown = [name for name in titles if name not in (names[0], names[1])]
        self.assertEqual(shown, [names[10], names[11]], titles)

    def test_three_fast_dels_at_the_top_show_the_new_first_file(self):
        self.textures(self.folder, 6)
        # A long list makes each re-reading take long enough for the next
        # press to be waiting in the click's event pass.
        filler = bmp_bytes(4, 4, 1)
        for i in range(3000):
            with open(os.path.join(self.folder, f"zz{i:04}.bmp"), "wb") as out:
                out.write(filler)
        program = self.start_on_first_entry()
        program.wait_title(self.title_of(self.folder, "tex0.bmp", 20))
        self.display.xdotool("key", "--clearmodifiers", "--repeat", "3", "--delay", "1", "Delete")
        program.wait_title(self.title_of(self.folder, "tex3.bmp", 23))
        self.assertEqual(self.trashed(program), ["tex0.bmp", "tex1.bmp", "tex2.bmp"])
        # Nothing else comes after: the title stays on the file the list selects.
        program.type_keys("Down")
        program.wait_title(self.title_of(self.folder, "tex4.bmp", 24))


if __name__ == "__main__":
    unittest.main()
