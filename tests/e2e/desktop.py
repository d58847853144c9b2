"""A private X display with a window manager, and the running program on it.

The end-to-end suite drives the real build/mosaivo the way a user does: through
the keyboard and the mouse (xdotool), reading window titles and screenshots.
"""
import os
import shutil
import subprocess
import tempfile
import time
import unittest

from fixtures import Screen, screenshot_dir

BASE_TITLE = "Zelvik Mosaivo // Freeware"


def _wait(predicate, timeout, what):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(0.05)
    raise AssertionError(f"timed out waiting for {what}")


class Display:
    """Xvfb with openbox, so that maximizing and focus behave as on a desktop."""

    def __init__(self, width=1280, height=800):
        self.size = (width, height)
        self._xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", "1", "-screen", "0", f"{width}x{height}x24", "-nolisten", "tcp"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        number = self._xvfb.stdout.readline().decode().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.env = dict(os.environ, DISPLAY=f":{number}")
        # Qt takes a Wayland compositor where it finds one: a suite run from a
        # Wayland desktop must not put its windows there.
        for name in ("QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "WAYLAND_SOCKET"):
            self.env.pop(name, None)
        self._wm = subprocess.Popen(["openbox"], env=self.env,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        _wait(lambda: subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env,
                                     capture_output=True, text=True).stdout.count("window id"),
              10, "the window manager")

    def xdotool(self, *args):
        result = subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True)
        return result.stdout.strip() if result.returncode == 0 else None

    def type_keys(self, *keys):
        """Keys sent to the focused window, as the keyboard sends them."""
        for key in keys:
            self.xdotool("key", "--clearmodifiers", key)
            time.sleep(0.05)

    def focus(self, window):
        """Activates `window` and waits until it has the keyboard focus."""
        def focused():
            self.xdotool("windowactivate", "--sync", window)
            return self.xdotool("getwindowfocus") == window
        _wait(focused, 10, f"the focus on window {window}")

    def screenshot(self, path):
        subprocess.run(["import", "-window", "root", path], env=self.env, check=True)

    def close(self):
        for process in (self._wm, self._xvfb):
            process.terminate()
            try:
                process.wait(5)
            except subprocess.TimeoutExpired:
                process.kill()
        self._xvfb.stdout.close()


BUILT_DECODER = object()


def copy_program(build_dir, folder, decoder=BUILT_DECODER):
    """Copies the program into `folder`, as a user unpacks it next to their
    textures: the copy starts browsing there. `decoder` is the program put
    beside it as its picture decoder: the one built by default, None for none."""
    if decoder is BUILT_DECODER:
        decoder = os.path.join(build_dir, "mosaivo-decoder")
    for name, source in (("mosaivo", os.path.join(build_dir, "mosaivo")),
                         ("mosaivo-decoder", decoder)):
        if source and os.path.exists(source):
            # Copied beside and renamed into place: a copy started from this
            # folder before may still be running (a child it forked ending),
            # and a running program file can't be written over.
            target = os.path.join(folder, name)
            shutil.copy2(source, target + ".new")
            os.replace(target + ".new", target)


class Program:
    """A copy of the program in a folder of its own (see copy_program): it starts
    browsing in the folder holding the program file, or where `args` say.
    `command` runs another copy (an installed one) instead."""

    def __init__(self, display, build_dir, folder, env=None, args=(), command=None,
                 decoder=BUILT_DECODER):
        self.display = display
        self.folder = folder
        copy_program(build_dir, folder, decoder)
        self._home = tempfile.mkdtemp(prefix="mosaivo-e2e-home-")
        self.env = {**display.env, "HOME": self._home,
                    "XDG_DATA_HOME": os.path.join(self._home, "data"), **(env or {})}
        command = command or [os.path.join(folder, "mosaivo"), *args]
        self.process = subprocess.Popen(command, cwd="/", env=self.env)
        self.window = _wait(lambda: self._find_window(), 20, "the main window")
        self.wait_mapped()

    def _find_window(self):
        found = self.display.xdotool("search", "--all", "--onlyvisible", "--pid", str(self.process.pid),
                                     "--name", "Mosaivo")
        return found.split()[0] if found else None

    def wait_mapped(self):
        self.display.focus(self.window)

    @property
    def title(self):
        return self.display.xdotool("getwindowname", self.window)

    def wait_title(self, expected, timeout=10):
        try:
            return _wait(lambda: self.title == expected, timeout, f"title {expected!r}")
        except AssertionError as timeout_error:
            raise AssertionError(f"{timeout_error} (have {self.title!r})") from None

    def key(self, *keys):
        self.display.xdotool("key", "--clearmodifiers", "--window", self.window, *keys)

    def type_keys(self, *keys):
        """Keys sent to the focused window, as the keyboard sends them."""
        self.display.type_keys(*keys)

    def geometry(self):
        """Screen position and size of the window's inside (menu bar included)."""
        out = subprocess.run(["xwininfo", "-id", self.window], env=self.display.env,
                             capture_output=True, text=True, check=True).stdout
        values = {}
        for line in out.splitlines():
            key, _, value = line.strip().partition(":")
            values[key] = value.strip()
        return (int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"]),
                int(values["Width"]), int(values["Height"]))

    def click(self, x, y):
        """Clicks at (x, y) of the window."""
        self.display.xdotool("mousemove", "--window", self.window, str(x), str(y), "click", "1")

    def window_named(self, name):
        """A visible window of the program with exactly this title, or None."""
        found = self.display.xdotool("search", "--all", "--onlyvisible", "--pid",
                                     str(self.process.pid), "--name", f"^{name}$")
        return found.split()[0] if found else None

    def open_about(self):
        """Opens ? ▸ Info... and returns the About dialog's window once it has the focus."""
        self.click(91, 9)  # the "?" menu, right of "File" and "View"
        self.type_keys("i")
        dialog = _wait(lambda: self.window_named("Mosaivo"), 10, "the About dialog")
        self.display.focus(dialog)
        return dialog

    def focus_file_list(self):
        """Clicks into the file list, which fills the lower half of the left column."""
        _, _, _, height = self.geometry()
        self.click(70, int(height * 0.9))

    def wait_exit(self, timeout=10):
        return self.process.wait(timeout)

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        shutil.rmtree(self._home, ignore_errors=True)


class DesktopTestCase(unittest.TestCase):
    """Tests that share one private display; each test gets folders of its own
    and every program it starts is closed after it."""

    screen = (1280, 800)

    @classmethod
    def setUpClass(cls):
        cls.display = Display(*cls.screen)

    @classmethod
    def tearDownClass(cls):
        cls.display.close()

    def temp_folder(self, purpose):
        folder = tempfile.mkdtemp(prefix=f"mosaivo-e2e-{purpose}-")
        self.addCleanup(shutil.rmtree, folder, True)
        return folder

    def start(self, build_dir, folder, env=None, args=(), command=None, decoder=BUILT_DECODER):
        program = Program(self.display, build_dir, folder, env, args, command, decoder)
        self.addCleanup(program.close)
        return program

    def shot(self, name, ready):
        """A screenshot saved as `name`, once `ready(screen)` holds."""
        shot = os.path.join(screenshot_dir(), name)

        def taken():
            self.display.screenshot(shot)
            screen = Screen(shot)
            return screen if ready(screen) else None

        return _wait(taken, 10, f"the screen of {name}")
