"""The layer check catches each forbidden edge and lets the allowed ones be."""
import pathlib
import subprocess
import sys
import tempfile
import unittest

CHECK = pathlib.Path(__file__).with_name("check_layers.py")

# (file, the header it includes, whether that crosses a forbidden edge)
CASES = [
    ("platform/picture/client/a.cpp", "platform/picture/codecs/bmp_decoder.h", True),
    ("platform/picture/client/b.cpp", "platform/picture/helper/sandbox.h", True),
    ("platform/picture/codecs/a.cpp", "platform/picture/protocol/decoder_protocol.h", True),
    ("platform/picture/codecs/b.h", "platform/picture/helper/sandbox.h", True),
    ("platform/picture/shared/a.cpp", "platform/picture/client/load_picture.h", True),
    ("platform/picture/seams/a.cpp", "platform/picture/client/load_picture.h", True),
    ("platform/forms/a.cpp", "viewer/form1.h", True),
    ("platform/trash/a.cpp", "deletion/delete_command.h", True),
    ("platform/core/a.cpp", "about/about_dialog.h", True),
    ("deletion/a.cpp", "viewer/form1.h", True),
    ("platform/picture/client/ok.cpp", "platform/picture/shared/picture_file.h", False),
    ("platform/picture/client/ok2.cpp", "platform/picture/protocol/decoder_protocol.h", False),
    ("platform/picture/helper/ok.cpp", "platform/picture/codecs/decode_picture.h", False),
    ("platform/picture/seams/ok.cpp", "platform/picture/shared/opaque_rows.h", False),
    ("viewer/ok.cpp", "platform/picture/client/load_picture.h", False),
    ("deletion/ok.cpp", "viewer/rules/selected_file_path.h", False),
    ("app/ok.cpp", "deletion/delete_command.h", False),
]


class CheckLayers(unittest.TestCase):
    def test_reports_exactly_the_crossings(self):
        with tempfile.TemporaryDirectory() as root:
            for path, header, _ in CASES:
                file = pathlib.Path(root, path)
                file.parent.mkdir(parents=True, exist_ok=True)
                file.write_text(f'#include <vector>\n#include "{header}"\n')
            run = subprocess.run([sys.executable, str(CHECK), root], capture_output=True, text=True)
        self.assertNotEqual(run.returncode, 0, run.stdout)
        for path, header, crosses in CASES:
            with self.subTest(path=path):
                reported = f'{path}:2: includes "{header}"' in run.stdout
                self.assertEqual(reported, crosses, run.stdout)

    def test_a_clean_tree_passes(self):
        with tempfile.TemporaryDirectory() as root:
            file = pathlib.Path(root, "viewer/form1.cpp")
            file.parent.mkdir(parents=True)
            file.write_text('#include "viewer/form1.h"\n#include "platform/core/failure.h"\n')
            run = subprocess.run([sys.executable, str(CHECK), root], capture_output=True, text=True)
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)


if __name__ == "__main__":
    unittest.main()
