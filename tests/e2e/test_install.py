"""The program as the desktop gets it: installed with `cmake --install`, and
packed by CPack into a Debian package. Both trees must hold the launcher, the
icons and the description where Debian keeps them, and the program must run
from them, find its metafile helper and show a metafile."""
import glob
import os
import struct
import subprocess
import unittest

from desktop import BASE_TITLE, DesktopTestCase
from fixtures import BUILD_DIR

VERSION = "1.0.0.0"
ICON_SIZES = (16, 24, 32, 48, 64, 128, 256)
INSTALLED_FILES = [
    "bin/mosaivo",
    "libexec/mosaivo/mosaivo-decoder",
    "share/applications/mosaivo.desktop",
    "share/metainfo/example.zelvik.Mosaivo.metainfo.xml",
    "share/doc/mosaivo/README.md",
    "share/doc/mosaivo/copyright",
    "share/mosaivo/samples/bricks.bmp",
    "share/mosaivo/samples/grate.tga",
    "share/mosaivo/samples/LICENSE",
    "share/icons/hicolor/scalable/apps/mosaivo.svg",
] + [f"share/icons/hicolor/{size}x{size}/apps/mosaivo.png" for size in ICON_SIZES]
EXECUTABLES = ["bin/mosaivo", "libexec/mosaivo/mosaivo-decoder"]


def red_rectangle_wmf(right, bottom, inch):
    """A placeable Windows metafile: one red rectangle over a window of right × bottom
    units, `inch` units to the inch."""
    def record(function, *params):
        return struct.pack("<IH", 3 + len(params), function) + struct.pack(f"<{len(params)}H", *params)

    records = (record(0x020B, 0, 0)                                   # SetWindowOrg
               + record(0x020C, bottom, right)                        # SetWindowExt
               + struct.pack("<IHHIH", 7, 0x02FC, 0, 0x0000FF, 0)     # CreateBrushIndirect: red
               + record(0x012D, 0)                                    # SelectObject
               + record(0x041B, bottom, right, 0, 0)                  # Rectangle
               + record(0x0000))                                      # end of file
    placeable = struct.pack("<IHhhhhHI", 0x9AC6CDD7, 0, 0, 0, right, bottom, inch, 0)
    checksum = 0
    for (word,) in struct.iter_unpack("<H", placeable):
        checksum ^= word
    header = struct.pack("<HHHIHIH", 1, 9, 0x0300, (18 + len(records)) // 2, 1, 7, 0)
    return placeable + struct.pack("<H", checksum) + header + records


def run(*command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, check=True, **kwargs).stdout


class InstalledProgramTest(DesktopTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        # An installed program finds its libraries and its helper on its own.
        cls.display.env.pop("LD_LIBRARY_PATH", None)

    def setUp(self):
        self.work = self.temp_folder("install")

    def assert_tree(self, prefix):
        for path in INSTALLED_FILES:
            self.assertTrue(os.path.isfile(os.path.join(prefix, path)), path)
        for path in EXECUTABLES:
            self.assertTrue(os.access(os.path.join(prefix, path), os.X_OK), path)
        # The launcher and the description, as the desktop reads them from the tree.
        run("desktop-file-validate", os.path.join(prefix, "share/applications/mosaivo.desktop"))
        run("appstreamcli", "validate-tree", "--no-net", prefix)

    def assert_shows_a_metafile(self, bin_dir):
        """Starts the program where it was installed; it browses that folder, where a
        metafile waits, and shows it only if it found its helper."""
        metafile = os.path.join(bin_dir, "box.wmf")
        with open(metafile, "wb") as out:
            out.write(red_rectangle_wmf(1440, 720, 1440))
        nothing_to_copy = os.path.join(self.work, "empty")
        os.mkdir(nothing_to_copy)
        program = self.start(nothing_to_copy, bin_dir)
        program.wait_title(BASE_TITLE)
        program.focus_file_list()
        program.type_keys("Home")
        program.wait_title(f"{BASE_TITLE} // {metafile} 96x48")

    def test_install_tree_holds_the_desktop_files_and_runs(self):
        prefix = os.path.join(self.work, "prefix")
        run("cmake", "--install", BUILD_DIR, "--prefix", prefix)
        self.assert_tree(prefix)
        self.assert_shows_a_metafile(os.path.join(prefix, "bin"))

    def test_debian_package_declares_its_dependencies_and_runs_unpacked(self):
        out = os.path.join(self.work, "package")
        run("cpack", "--config", os.path.join(BUILD_DIR, "CPackConfig.cmake"), "-B", out, cwd=self.work)
        arch = run("dpkg", "--print-architecture").strip()
        self.assertEqual(glob.glob(os.path.join(out, "*.deb")),
                         [os.path.join(out, f"mosaivo_{VERSION}_{arch}.deb")])
        package = os.path.join(out, f"mosaivo_{VERSION}_{arch}.deb")

        def field(name):
            return run("dpkg-deb", "-f", package, name).strip()

        self.assertEqual(field("Package"), "mosaivo")
        self.assertEqual(field("Version"), VERSION)
        self.assertEqual(field("Section"), "graphics")
        self.assertEqual(field("Maintainer"), "Zelvik Softworks <mosaivo@zelvik.example>")
        depends = [entry.split()[0] for entry in field("Depends").split(", ")]
        for expected in ("libqt6widgets6", "qt6-image-formats-plugins", "qt6-qpa-plugins",
                         "qt6-wayland"):
            self.assertIn(expected, depends)
        self.assertTrue(any(name.startswith("libwmf") for name in depends), depends)

        root = os.path.join(self.work, "root")
        run("dpkg", "-x", package, root)
        self.assert_tree(os.path.join(root, "usr"))
        self.assert_shows_a_metafile(os.path.join(root, "usr", "bin"))


if __name__ == "__main__":
    unittest.main()
