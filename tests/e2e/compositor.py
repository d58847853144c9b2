"""Weston, the reference Wayland compositor, with the program as its native
Wayland client: screenshots come from the compositor itself."""
import glob
import os
import re
import shutil
import subprocess
import tempfile

from desktop import _wait, copy_program


def weston_missing():
    """Why the Wayland tests can't run on this machine, or None when they can."""
    for tool in ("weston", "weston-screenshooter"):
        if shutil.which(tool) is None:
            return f"{tool} is not installed (apt-get install weston): no Wayland compositor to run on"
    return None


class Weston:
    """A compositor of its own, on `backend` (headless-backend.so, or
    x11-backend.so inside the X display of `env`), drawing with the CPU so that
    its screenshots hold what it shows. Clients find it through the runtime
    folder and socket in client_env()."""

    SOCKET = "mosaivo-test"

    def __init__(self, backend, *options, env=None):
        self.runtime = tempfile.mkdtemp(prefix="mosaivo-wayland-")  # private, as Wayland wants
        self._env = dict(env or os.environ, XDG_RUNTIME_DIR=self.runtime)
        self._env.pop("WAYLAND_DISPLAY", None)
        self.log = os.path.join(self.runtime, "weston.log")
        # --debug offers the screenshooter to clients.
        self._process = subprocess.Popen(
            ["weston", f"--backend={backend}", f"--socket={self.SOCKET}", "--use-pixman",
             "--idle-time=0", "--no-config", "--debug", f"--log={self.log}", *options],
            env=self._env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        _wait(lambda: os.path.exists(os.path.join(self.runtime, self.SOCKET))
              or self._process.poll() is not None, 10, "weston's socket")
        if self._process.poll() is not None:
            raise RuntimeError(f"weston did not start: {self.log_text()}")

    def log_text(self):
        try:
            with open(self.log, encoding="utf-8", errors="replace") as log:
                return log.read()
        except OSError:
            return "(no log)"

    def x11_window(self):
        """The X window that shows the output of the X11 backend."""
        found = re.search(r"window id (\d+)", self.log_text())
        return found[1] if found else None

    def client_env(self, **extra):
        """The environment of a native Wayland client: no X display to fall back to."""
        env = dict(self._env, WAYLAND_DISPLAY=self.SOCKET, QT_QPA_PLATFORM="wayland", **extra)
        env.pop("DISPLAY", None)
        return env

    def screenshot(self, path):
        """What the compositor's output shows, saved as the PNG `path`."""
        folder = tempfile.mkdtemp(prefix="shot-", dir=self.runtime)
        subprocess.run(["weston-screenshooter"], cwd=folder, env=self.client_env(), check=True,
                       timeout=10, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        taken = glob.glob(os.path.join(folder, "*.png"))
        if len(taken) != 1:
            raise RuntimeError(f"the screenshooter left {taken}")
        shutil.move(taken[0], path)
        os.rmdir(folder)

    def close(self):
        self._process.terminate()
        try:
            self._process.wait(5)
        except subprocess.TimeoutExpired:
            self._process.kill()
            self._process.wait()
        shutil.rmtree(self.runtime, ignore_errors=True)


class WaylandProgram:
    """A copy of the program (see copy_program) run as a client of `weston`."""

    def __init__(self, weston, build_dir, folder, args=()):
        copy_program(build_dir, folder)
        self._home = tempfile.mkdtemp(prefix="mosaivo-e2e-home-")
        self.env = weston.client_env(HOME=self._home,
                                     XDG_DATA_HOME=os.path.join(self._home, "data"))
        self.process = subprocess.Popen([os.path.join(folder, "mosaivo"), *args], cwd="/",
                                        env=self.env)

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        shutil.rmtree(self._home, ignore_errors=True)
