#!/usr/bin/env python3
"""The game reads a server's integers through the saturating `intOf`
(game/common/Saturated.h), never the framework's `optInt`, which keeps the
low 32 bits of a larger number. Checks the tree, then that a planted call
in a small temporary tree, on its own line or after a chain, is found and a
comment naming it is not."""

import pathlib
import re
import sys
import tempfile

RAW = re.compile(r"(\.|->)\s*optInt\s*\(")


def raw_reads(root):
    found = []
    for path in sorted(pathlib.Path(root, "game").rglob("*")):
        if path.suffix not in (".cpp", ".h") or not path.is_file():
            continue
        for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
            code = line.split("//", 1)[0]
            if RAW.search(code):
                found.append(f"{path.relative_to(root)}:{number}: {line.strip()}")
    return found


def main():
    failures = []
    tree = raw_reads(sys.argv[1])
    if tree:
        failures.append("raw optInt reads in game/ (read them with intOf):\n  " + "\n  ".join(tree))
    with tempfile.TemporaryDirectory() as scratch:
        game = pathlib.Path(scratch, "game", "area")
        game.mkdir(parents=True)
        game.joinpath("A.cpp").write_text(
            "int a(const J& row) { return row.optInt(\"level\", 0); }\n"
            "int b(const J* row) { return row\n    ->optInt(\"level\", 0); }\n"
            "// optInt(\"level\", 0) is not read here; row.optInt(\"x\", 0) neither.\n"
            "int c(const J& row) { return intOf(row, \"level\", 0); }\n")
        planted = raw_reads(scratch)
        if len(planted) != 2 or not planted[0].startswith("game/area/A.cpp:1:"):
            failures.append("the planted reads were not found as expected: " + repr(planted))
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
