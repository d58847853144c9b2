"""Weeding a folder with Del: each press trashes the shown file without a
question and shows the one before it; a Del cut short by a kill leaves nothing
in the trash once the program starts again."""
import os
import shutil
import signal
import subprocess
import unittest

from desktop import BASE_TITLE, DesktopTestCase, _wait
from fixtures import BUILD_DIR, make_texture

KILLED_MOVE = os.path.join(BUILD_DIR, "tests", "platform", "trash", "trash_killed_move_probe")


class DeleteTest(DesktopTestCase):
    def setUp(self):
        self.folder = self.temp_folder("delete")

    def windows_of(self, program):
        found = self.display.xdotool("search", "--onlyvisible", "--pid", str(program.process.pid))
        return found.split() if found else []

    def test_del_walks_back_through_the_folder(self):
        names = [f"tex{i}.bmp" for i in range(5)]
        for i, name in enumerate(names):
            make_texture(os.path.join(self.folder, name), 20 + i, 10)
        program = self.start(BUILD_DIR, self.folder)
        trash_files = os.path.join(program.env["XDG_DATA_HOME"], "Trash", "files")
        program.wait_title(BASE_TITLE)
        program.focus_file_list()
        # The first key selects the first entry; End then goes to the last.
        program.type_keys("Home", "End")
        program.wait_title(f"{BASE_TITLE} // {self.folder}/tex4.bmp 24x10")
        windows = self.windows_of(program)

        # Entry 2 of 5: the file before it is shown.
        program.type_keys("Up", "Up")
        program.wait_title(f"{BASE_TITLE} // {self.folder}/tex2.bmp 22x10")
        program.type_keys("Delete")
        program.wait_title(f"{BASE_TITLE} // {self.folder}/tex1.bmp 21x10")
        self.assertFalse(os.path.exists(os.path.join(self.folder, "tex2.bmp")))
        self.assertEqual(sorted(os.listdir(trash_files)), ["tex2.bmp"])

        # Then down to the first entry: its successor becomes the new first.
        for gone, shown, width in [("tex1.bmp", "tex0.bmp", 20), ("tex0.bmp", "tex3.bmp", 23),
                                   ("tex3.bmp", "tex4.bmp", 24)]:
            program.type_keys("Delete")
            program.wait_title(f"{BASE_TITLE} // {self.folder}/{shown} {width}x10")
            self.assertFalse(os.path.exists(os.path.join(self.folder, gone)))
            self.assertIn(gone, os.listdir(trash_files))
            self.assertEqual(self.windows_of(program), windows, "a question was asked")

        # The last file: the list is empty and the title says the view failed.
        program.type_keys("Delete")
        program.wait_title(f"{BASE_TITLE} [Unknown format]")
        self.assertEqual(sorted(os.listdir(trash_files)), sorted(names))
        self.assertEqual([n for n in os.listdir(self.folder) if n.endswith(".bmp")], [])
        self.assertEqual(self.windows_of(program), windows, "a question was asked")

    def test_a_del_killed_before_its_move_leaves_nothing_after_the_next_start(self):
        texture = os.path.join(self.folder, "tex0.bmp")
        make_texture(texture, 20, 10)
        with open(texture, "rb") as file:
            before = file.read()
        home = self.temp_folder("home")
        env = {"HOME": home, "XDG_DATA_HOME": os.path.join(home, "data"),
               "XDG_STATE_HOME": os.path.join(home, "state")}
        info = os.path.join(home, "data", "Trash", "info", "tex0.bmp.trashinfo")
        # A run killed (SIGKILL) between writing the trash record and the move.
        killed = subprocess.run([KILLED_MOVE, texture], env={**os.environ, **env})
        self.assertEqual(killed.returncode, -signal.SIGKILL)
        self.assertTrue(os.path.exists(info), "the killed move left no record to clear")

        program = self.start(BUILD_DIR, self.folder, env=env)
        _wait(lambda: not os.path.exists(info), 10, "the record to be cleared")
        with open(texture, "rb") as file:
            self.assertEqual(file.read(), before)
        if shutil.which("trash-list"):
            listed = subprocess.run(["trash-list"], env=program.env, capture_output=True, text=True)
            self.assertEqual((listed.returncode, listed.stdout), (0, ""))


if __name__ == "__main__":
    unittest.main()
