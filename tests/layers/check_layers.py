#!/usr/bin/env python3
"""Fails on an #include that crosses a forbidden edge between the layers.

Each target sees only the headers of what it links (cmake/ExportHeaders.cmake);
this checks the edges within that reach: which process a picture file runs in,
and that the platform layer knows nothing of the program above it.

usage: check_layers.py SOURCE_ROOT
"""
import pathlib
import re
import sys

PICTURE = "platform/picture/"

# (files under, may not include under, except under, why)
RULES = [
    (PICTURE + "shared/", (PICTURE,), (PICTURE + "shared/",),
     "both processes and the forms use shared/: it sits below the rest of pictures"),
    (PICTURE + "seams/", (PICTURE,), (PICTURE + "seams/", PICTURE + "shared/"),
     "the seam score is pure computation on pixels, which both processes use"),
    (PICTURE + "protocol/", (PICTURE,), (PICTURE + "protocol/",),
     "the protocol is the one header both processes speak"),
    (PICTURE + "codecs/", (PICTURE + "protocol/", PICTURE + "helper/", PICTURE + "client/"), (),
     "codecs are bytes in, pixels out: no processes, no sockets"),
    (PICTURE + "client/", (PICTURE + "codecs/", PICTURE + "helper/"), (),
     "no codec runs in the viewer's process"),
    (PICTURE + "helper/", (PICTURE + "client/",), (),
     "the helper is its own program"),
    ("platform/", ("viewer/", "deletion/", "about/", "app/"), (),
     "the platform layer knows nothing of the program above it"),
    ("viewer/rules/", ("viewer/", "deletion/", "about/", "app/"), ("viewer/rules/",),
     "the rules are strings and numbers only"),
    ("viewer/", ("deletion/", "about/", "app/"), (),
     "the viewer knows nothing of the commands app/ wires to it"),
    ("deletion/", ("viewer/", "about/", "app/"), ("viewer/rules/",),
     "deletion uses its own view of the window, not the window"),
    ("about/", ("viewer/", "deletion/", "app/"), (),
     "the About dialog stands alone"),
]

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SOURCES = (".h", ".cpp")


def rule_for(path):
    """The first, most specific rule whose folder holds path."""
    return next((rule for rule in RULES if path.startswith(rule[0])), None)


def crossings(root):
    for file in sorted(root.rglob("*")):
        if file.suffix not in SOURCES or not file.is_file():
            continue
        path = file.relative_to(root).as_posix()
        rule = rule_for(path)
        if rule is None:
            continue
        _, forbidden, allowed, why = rule
        for number, line in enumerate(file.read_text(errors="replace").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            target = match.group(1)
            if target.startswith(forbidden) and not target.startswith(allowed):
                yield f"{path}:{number}: includes \"{target}\": {why}"


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    root = pathlib.Path(sys.argv[1])
    found = list(crossings(root))
    for crossing in found:
        print(crossing)
    if found:
        sys.exit(f"{len(found)} include(s) cross a forbidden edge")
    print("no include crosses a forbidden edge")


if __name__ == "__main__":
    main()
