#!/usr/bin/env python3
"""The game reads a server's integers through the saturating readers of
game/common/Saturated.h (`intOf`, `intAt`), never the framework's `optInt`
or `getInt`, which keep the low 32 bits of a larger number, nor a 64-bit
`optLong` or `getLong` narrowed straight to an int. Checks the tree, then
that planted reads in a small temporary tree, on their own line or after a
chain, are found and a comment naming them is not. A `getInt` with a
fallback is the preferences' own, not a server's."""

import pathlib
import re
import sys
import tempfile

RAW = [
    (re.compile(r"(\.|->)\s*optInt\s*\("), "optInt"),
    (re.compile(r"(\.|->)\s*getInt\s*\([^,()]*(\([^()]*\))?[^,()]*\)"), "getInt"),
    (re.compile(r"static_cast<(int|int32_t)>\(\s*[\w.\->\[\]]*(\.|->)\s*(optLong|getLong)\s*\("),
     "a narrowed optLong or getLong"),
    (re.compile(r"\b(int|int32_t)\s+\w+\s*=\s*[\w.\->\[\]]*(\.|->)\s*(optLong|getLong)\s*\("),
     "a narrowed optLong or getLong"),
]


def raw_reads(root):
    found = []
    for path in sorted(pathlib.Path(root, "game").rglob("*")):
        if path.suffix not in (".cpp", ".h") or not path.is_file():
            continue
        lines = path.read_text(errors="replace").splitlines()
        for number, line in enumerate(lines, 1):
            code = line.split("//", 1)[0]
            for pattern, name in RAW:
                if pattern.search(code):
                    found.append(f"{path.relative_to(root)}:{number}: {name}: {line.strip()}")
                    break
    return found


def main():
    failures = []
    tree = raw_reads(sys.argv[1])
    if tree:
        failures.append("raw integer reads in game/ (read them with intOf or intAt):\n  " +
                        "\n  ".join(tree))
    with tempfile.TemporaryDirectory() as scratch:
        game = pathlib.Path(scratch, "game", "area")
        game.mkdir(parents=True)
        game.joinpath("A.cpp").write_text(
            "int a(const J& row) { return row.optInt(\"level\", 0); }\n"
            "int b(const J* row) { return row\n    ->optInt(\"level\", 0); }\n"
            "// optInt(\"level\", 0) is not read here; row.optInt(\"x\", 0) neither.\n"
            "int c(const J& row) { return intOf(row, \"level\", 0); }\n"
            "int d(const J& reply) { return reply.getInt(\"port\"); }\n"
            "int e(const J& list) { return list.getJSONArray(\"a\").getInt(i + 1); }\n"
            "int f(const P& preferences) { return preferences.getInt(key, 3); }\n"
            "int g(const J& row) { return static_cast<int>(row.optLong(\"n\", 0)); }\n"
            "void h(const J& row) { const int n = row.getLong(\"n\"); }\n"
            "long long i(const J& row) { return row.optLong(\"n\", 0); }\n"
            "int j(const J& row) { return intAt(row, \"n\"); }\n")
        planted = [line.split(": ", 1)[0] for line in raw_reads(scratch)]
        expected = [f"game/area/A.cpp:{n}" for n in (1, 3, 6, 7, 9, 10)]
        if planted != expected:
            failures.append("the planted reads were not found as expected: " + repr(planted))
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
