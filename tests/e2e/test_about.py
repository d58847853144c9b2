"""The About dialog from the menu, and the system information button."""
import os
import stat
import subprocess
import tempfile
import time
import unittest

from desktop import Display, Program, _wait
from fixtures import BUILD_DIR

BASE_TITLE = "Zelvik Mosaivo // Freeware"


class AboutTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.display = Display()

    @classmethod
    def tearDownClass(cls):
        cls.display.close()

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="mosaivo-e2e-about-")
        self.tools = tempfile.mkdtemp(prefix="mosaivo-e2e-tools-")
        for folder in (self.folder, self.tools):
            self.addCleanup(subprocess.run, ["rm", "-rf", folder])

    def start(self, path):
        program = Program(self.display, BUILD_DIR, self.folder, env={"PATH": path})
        self.addCleanup(program.close)
        program.wait_title(BASE_TITLE)
        return program

    def window_named(self, program, name):
        found = self.display.xdotool("search", "--all", "--onlyvisible", "--pid", str(program.process.pid),
                                     "--name", f"^{name}$")
        return found.split()[0] if found else None

    def open_about(self, program):
        program.click(47, 9)  # the "?" menu
        program.type_keys("i")
        dialog = _wait(lambda: self.window_named(program, "Mosaivo"), 10, "the About dialog")
        self.display.focus(dialog)
        return dialog

    def test_info_opens_the_dialog_and_esc_closes_it(self):
        program = self.start(os.environ["PATH"])
        self.open_about(program)
        program.type_keys("Escape")
        _wait(lambda: self.window_named(program, "Mosaivo") is None, 10, "the dialog to close")
        self.assertIsNone(program.process.poll())

    def test_systeminfo_starts_the_tool_found_on_path(self):
        marker = os.path.join(self.tools, "started")
        tool = os.path.join(self.tools, "hardinfo")
        with open(tool, "w") as script:
            script.write(f"#!/bin/sh\ntouch '{marker}'\n")
        os.chmod(tool, stat.S_IRWXU)
        program = self.start(f"{self.tools}:/usr/bin:/bin")
        self.open_about(program)
        program.type_keys("alt+s")
        _wait(lambda: os.path.exists(marker), 10, "the system information tool")

    def test_systeminfo_without_a_tool_says_so(self):
        empty = tempfile.mkdtemp(prefix="mosaivo-e2e-empty-")
        self.addCleanup(os.rmdir, empty)
        program = self.start(empty)
        self.open_about(program)
        program.type_keys("alt+s")
        message = _wait(lambda: self.window_named(program, "Error"), 10, "the message")
        self.display.focus(message)
        program.type_keys("Return")
        _wait(lambda: self.window_named(program, "Error") is None, 10, "the message to close")
        self.assertIsNotNone(self.window_named(program, "Mosaivo"), "the dialog stays open")


if __name__ == "__main__":
    unittest.main()
