"""SIGTERM, SIGINT and SIGHUP end the program the way closing it does: through
its event loop, with exit status 0, whatever window is open."""
import os
import signal
import time
import unittest

from desktop import BASE_TITLE, DesktopTestCase
from fixtures import BUILD_DIR, make_texture

ENDING_SIGNALS = (signal.SIGTERM, signal.SIGINT, signal.SIGHUP)


class SignalTest(DesktopTestCase):
    def setUp(self):
        self.folder = self.temp_folder("signals")
        make_texture(os.path.join(self.folder, "stone.bmp"), 16, 8)

    def start_showing_a_texture(self):
        program = self.start(BUILD_DIR, self.folder)
        program.wait_title(BASE_TITLE)
        program.focus_file_list()
        program.type_keys("Home")
        program.wait_title(f"{BASE_TITLE} // {self.folder}/stone.bmp 16x8")
        return program

    def assert_ends_promptly(self, program, number):
        program.process.send_signal(number)
        self.assertEqual(program.wait_exit(5), 0, f"exit status after {signal.Signals(number).name}")

    def test_each_ending_signal_ends_the_program_with_status_0(self):
        for number in ENDING_SIGNALS:
            with self.subTest(signal=signal.Signals(number).name):
                self.assert_ends_promptly(self.start_showing_a_texture(), number)

    def test_a_modal_dialog_does_not_hold_the_program(self):
        program = self.start_showing_a_texture()
        program.open_about()
        self.assert_ends_promptly(program, signal.SIGTERM)

    def test_a_hangup_ignored_at_start_stays_ignored(self):
        # As under nohup: the ignored disposition is inherited by the program.
        previous = signal.signal(signal.SIGHUP, signal.SIG_IGN)
        try:
            program = self.start_showing_a_texture()
        finally:
            signal.signal(signal.SIGHUP, previous)
        program.process.send_signal(signal.SIGHUP)
        time.sleep(0.5)
        self.assertIsNone(program.process.poll(), "the ignored hangup ended the program")
        self.assert_ends_promptly(program, signal.SIGTERM)


if __name__ == "__main__":
    unittest.main()
