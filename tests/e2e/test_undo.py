"""Undo Delete: each Ctrl+Z puts the newest trashed texture back where it was
and shows it; with nothing left to undo it does nothing."""
import os
import time
import unittest

from desktop import BASE_TITLE, DesktopTestCase, _wait
from fixtures import BUILD_DIR, make_texture


def contents(folder):
    """Every file of the folder with its bytes."""
    result = {}
    for name in os.listdir(folder):
        with open(os.path.join(folder, name), "rb") as file:
            result[name] = file.read()
    return result


class UndoTest(DesktopTestCase):
    def setUp(self):
        self.folder = self.temp_folder("undo")

    def windows_of(self, program):
        found = self.display.xdotool("search", "--onlyvisible", "--pid", str(program.process.pid))
        return found.split() if found else []

    def title_of(self, texture):
        return f"{BASE_TITLE} // {self.folder}/tex{texture}.bmp {20 + texture}x10"

    def test_ctrl_z_puts_back_what_del_trashed_newest_first(self):
        for i in range(4):
            make_texture(os.path.join(self.folder, f"tex{i}.bmp"), 20 + i, 10)
        program = self.start(BUILD_DIR, self.folder)
        trash = os.path.join(program.env["XDG_DATA_HOME"], "Trash")
        before = contents(self.folder)
        program.wait_title(BASE_TITLE)
        program.focus_file_list()
        program.type_keys("Home", "End")
        program.wait_title(self.title_of(3))

        # Del on tex3, tex2 and tex1: each shows the one before it.
        for gone, shown in [(3, 2), (2, 1), (1, 0)]:
            program.type_keys("Delete")
            program.wait_title(self.title_of(shown))
            self.assertFalse(os.path.exists(os.path.join(self.folder, f"tex{gone}.bmp")))
        self.assertEqual(len(os.listdir(os.path.join(trash, "files"))), 3)

        for restored in (1, 2, 3):
            program.type_keys("ctrl+z")
            program.wait_title(self.title_of(restored))
        self.assertEqual(contents(self.folder), before)
        self.assertEqual(os.listdir(os.path.join(trash, "files")), [])
        self.assertEqual(os.listdir(os.path.join(trash, "info")), [])

        # Nothing left to undo: the key changes nothing and opens no window.
        windows = self.windows_of(program)
        program.type_keys("ctrl+z")
        time.sleep(0.5)
        self.assertEqual(program.title, self.title_of(3))
        self.assertEqual(self.windows_of(program), windows)
        self.assertEqual(contents(self.folder), before)
        self.assertIsNone(program.process.poll())

    def test_ctrl_z_refuses_a_folder_replaced_by_a_link_and_moves_nothing(self):
        textures = os.path.join(self.folder, "textures")
        elsewhere = os.path.join(self.folder, "elsewhere")
        os.mkdir(textures)
        os.mkdir(elsewhere)
        for i in range(2):
            make_texture(os.path.join(textures, f"tex{i}.bmp"), 20 + i, 10)
        program = self.start(BUILD_DIR, self.folder, args=(os.path.join(textures, "tex1.bmp"),))
        trash = os.path.join(program.env["XDG_DATA_HOME"], "Trash")
        program.wait_title(f"{BASE_TITLE} // {textures}/tex1.bmp 21x10")
        program.type_keys("Delete")
        program.wait_title(f"{BASE_TITLE} // {textures}/tex0.bmp 20x10")

        # The folder goes, and a link to another folder takes its name.
        os.rename(textures, textures + "-moved")
        os.symlink(elsewhere, textures)
        program.type_keys("ctrl+z")
        message = _wait(lambda: program.window_named("Mosaivo"), 10, "the message")

        self.assertEqual(os.listdir(elsewhere), [])
        self.assertEqual(os.listdir(textures + "-moved"), ["tex0.bmp"])
        self.assertEqual(os.listdir(os.path.join(trash, "files")), ["tex1.bmp"])
        self.assertEqual(os.listdir(os.path.join(trash, "info")), ["tex1.bmp.trashinfo"])
        self.display.focus(message)
        program.type_keys("Return")
        _wait(lambda: program.window_named("Mosaivo") is None, 10, "the message to close")
        self.assertIsNone(program.process.poll())


if __name__ == "__main__":
    unittest.main()
