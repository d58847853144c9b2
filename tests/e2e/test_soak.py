"""A long weeding session: the real program empties a folder of 1,000 textures
of every graphic type with Del. Every file must end up in the trash exactly
once with a valid record, be restorable, and the program must neither crash
nor grow."""
import os
import re
import shutil
import struct
import subprocess
import time
import unittest
import urllib.parse

from desktop import BASE_TITLE, DesktopTestCase
from fixtures import BUILD_DIR, bmp_bytes, make_texture

FAILURE_TITLE = BASE_TITLE + " [Unknown format]"
COUNT = 1000
FORMATS = ["bmp", "gif", "jpg", "ico", "wmf", "dib"]
# The few pictures ImageMagick makes, copied under many names.
MADE_SIZES = [(16, 16), (24, 12), (32, 20), (12, 30)]
RECORD = re.compile(r"\[Trash Info\]\nPath=([A-Za-z0-9%/._~-]+)\n"
                    r"DeletionDate=\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\n")


def wmf_bytes(width, height, colour):
    """A placeable metafile of one filled rectangle, `width` x `height` px at 96 dpi."""
    def record(function, *params):
        return struct.pack("<IH", 3 + len(params), function) + struct.pack(f"<{len(params)}H", *params)
    records = (record(0x020B, 0, 0) + record(0x020C, height, width) +
               struct.pack("<IHHIH", 7, 0x02FC, 0, colour, 0) + record(0x012D, 0) +
               record(0x041B, height, width, 0, 0) + record(0x0000))
    placeable = struct.pack("<IHhhhhHI", 0x9AC6CDD7, 0, 0, 0, width, height, 96, 0)
    checksum = 0
    for (word,) in struct.iter_unpack("<H", placeable):
        checksum ^= word
    header = struct.pack("<HHHIHIH", 1, 9, 0x0300, (18 + len(records)) // 2, 1, 7, 0)
    return placeable + struct.pack("<H", checksum) + header + records


def make_folder(folder, scratch):
    """tex0000 ... tex0999 in turn of FORMATS; returns {name: (bytes, width, height)}."""
    made = {}
    for ext in ("gif", "jpg", "ico"):
        for k, (width, height) in enumerate(MADE_SIZES):
            path = os.path.join(scratch, f"made{k}.{ext}")
            make_texture(path, width, height, solid=f"#{40 * k + 30:02x}6090")
            with open(path, "rb") as source:
                made[ext, k] = (source.read(), width, height)
    textures = {}
    for i in range(COUNT):
        ext = FORMATS[i % len(FORMATS)]
        if ext in ("bmp", "dib"):
            width, height = 8 + i % 23, 8 + i % 17
            data = bmp_bytes(width, height, i)
        elif ext == "wmf":
            width, height = 10 + i % 19, 10 + i % 13
            data = wmf_bytes(width, height, i * 2654435761 % 0xFFFFFF)
        else:
            data, width, height = made[ext, (i // len(FORMATS)) % len(MADE_SIZES)]
        name = f"tex{i:04d}.{ext}"
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)
        textures[name] = (data, width, height)
    return textures


def resident_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        return int(re.search(r"VmRSS:\s+(\d+) kB", status.read()).group(1))


class SoakTest(DesktopTestCase):
    def setUp(self):
        self.folder = self.temp_folder("soak")
        scratch = self.temp_folder("soak-made")
        self.textures = make_folder(self.folder, scratch)

    def title_of(self, index):
        name = f"tex{index:04d}.{FORMATS[index % len(FORMATS)]}"
        _, width, height = self.textures[name]
        return f"{BASE_TITLE} // {self.folder}/{name} {width}x{height}"

    def wait_title(self, program, expected, timeout=10):
        deadline = time.monotonic() + timeout
        while program.title != expected:
            self.assertIsNone(program.process.poll(), "the program ended")
            if time.monotonic() > deadline:
                self.fail(f"timed out waiting for {expected!r} (have {program.title!r})")
            time.sleep(0.002)

    def test_weeds_a_thousand_textures_into_the_trash(self):
        program = self.start(BUILD_DIR, self.folder)
        trash = os.path.join(program.env["XDG_DATA_HOME"], "Trash")
        program.wait_title(BASE_TITLE)
        program.focus_file_list()
        program.type_keys("Home", "End")
        self.wait_title(program, self.title_of(COUNT - 1))
        first_rss = resident_kib(program.process.pid)

        # Each Del shows the file before the one it trashed; the last one
        # leaves the folder empty and the title names the failed load.
        for index in range(COUNT - 1, -1, -1):
            self.display.xdotool("key", "--clearmodifiers", "Delete")
            self.wait_title(program, self.title_of(index - 1) if index > 0 else FAILURE_TITLE)
        end_rss = resident_kib(program.process.pid)

        self.assertIsNone(program.process.poll(), "no crash")
        self.assertEqual([n for n in os.listdir(self.folder) if n.startswith("tex")], [])
        self.assertLessEqual(end_rss, first_rss * 1.10,
                             f"resident memory grew from {first_rss} to {end_rss} KiB")

        # Every file once in the trash, with a valid record of its own path.
        records = sorted(os.listdir(os.path.join(trash, "info")))
        entries = sorted(os.listdir(os.path.join(trash, "files")))
        self.assertEqual(records, sorted(e + ".trashinfo" for e in entries))
        originals = {}
        for record in records:
            with open(os.path.join(trash, "info", record), "rb") as info:
                match = RECORD.fullmatch(info.read().decode("ascii"))
            self.assertIsNotNone(match, record)
            originals[urllib.parse.unquote_to_bytes(match.group(1)).decode()] = record[:-10]
        self.assertEqual(sorted(originals),
                         sorted(os.path.join(self.folder, name) for name in self.textures))
        for name, (data, _, _) in self.textures.items():
            with open(os.path.join(trash, "files", originals[os.path.join(self.folder, name)]),
                      "rb") as entry:
                self.assertEqual(entry.read(), data, name)

        # A sample comes back with the desktop's own tool, under its name and with its bytes.
        restore = shutil.which("trash-restore")
        if restore is None:
            self.skipTest("restoring with trash-restore needs trash-cli")
        for index in range(0, COUNT, 199):
            name = f"tex{index:04d}.{FORMATS[index % len(FORMATS)]}"
            path = os.path.join(self.folder, name)
            subprocess.run([restore, path], input="0\n", text=True, env=program.env,
                           cwd=self.folder, check=True, capture_output=True, timeout=60)
            with open(path, "rb") as restored:
                self.assertEqual(restored.read(), self.textures[name][0], name)
        program.type_keys("alt+f", "q")
        self.assertEqual(program.wait_exit(10), 0)


if __name__ == "__main__":
    unittest.main()
