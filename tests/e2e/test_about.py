"""The About dialog from the menu, and the system information button."""
import os
import stat
import subprocess
import unittest

from desktop import BASE_TITLE, DesktopTestCase, _wait
from fixtures import BUILD_DIR


class AboutTest(DesktopTestCase):
    def setUp(self):
        self.folder = self.temp_folder("about")
        self.tools = self.temp_folder("tools")

    def start_with_path(self, path):
        program = self.start(BUILD_DIR, self.folder, env={"PATH": path})
        program.wait_title(BASE_TITLE)
        return program

    def test_info_opens_the_dialog_and_esc_closes_it(self):
        program = self.start_with_path(os.environ["PATH"])
        program.open_about()
        program.type_keys("Escape")
        _wait(lambda: program.window_named("Mosaivo") is None, 10, "the dialog to close")
        self.assertIsNone(program.process.poll())

    def test_a_fixed_dialog_that_minimizing_cannot_hide(self):
        program = self.start_with_path(os.environ["PATH"])
        dialog = program.open_about()
        allowed = subprocess.run(["xprop", "-id", dialog, "_NET_WM_ALLOWED_ACTIONS"], env=self.display.env,
                                 capture_output=True, text=True, check=True).stdout
        for action in ("MAXIMIZE_HORZ", "MAXIMIZE_VERT", "RESIZE"):
            self.assertNotIn(f"_NET_WM_ACTION_{action}", allowed)
        # openbox offers minimize on every dialog, whatever the window asks for;
        # it minimizes the main window with it.
        self.display.xdotool("windowminimize", dialog)
        _wait(lambda: program.window_named("Mosaivo") is not None
              and program.window_named(BASE_TITLE) is not None, 10, "both windows shown again")
        self.display.focus(dialog)
        program.type_keys("Escape")
        _wait(lambda: program.window_named("Mosaivo") is None, 10, "the dialog to close")

    def test_systeminfo_starts_the_tool_found_on_path(self):
        marker = os.path.join(self.tools, "started")
        tool = os.path.join(self.tools, "hardinfo")
        with open(tool, "w") as script:
            script.write(f"#!/bin/sh\ntouch '{marker}'\n")
        os.chmod(tool, stat.S_IRWXU)
        program = self.start_with_path(f"{self.tools}:/usr/bin:/bin")
        program.open_about()
        program.type_keys("alt+s")
        _wait(lambda: os.path.exists(marker), 10, "the system information tool")

    def test_systeminfo_without_a_tool_says_so(self):
        empty = self.temp_folder("empty")
        program = self.start_with_path(empty)
        program.open_about()
        program.type_keys("alt+s")
        message = _wait(lambda: program.window_named("Error"), 10, "the message")
        self.display.focus(message)
        program.type_keys("Return")
        _wait(lambda: program.window_named("Error") is None, 10, "the message to close")
        self.assertIsNotNone(program.window_named("Mosaivo"), "the dialog stays open")


if __name__ == "__main__":
    unittest.main()
