#!/usr/bin/env python3
"""Rejects includes that go up the subsystem ladder.

Each folder under src/ is one static library; a library may include its own
headers and those of the libraries below it, never those above. The node base
(src/widgets/node*) belongs to the context's library, so the context may
include it and it may include nothing above the context.

Exit status 1 with one line per offending include; 0 when the tree is clean.
"""
import pathlib
import re
import sys

LADDER = ["input", "style", "resources", "renderer", "context", "widgets", "host", "bindings"]
LEVEL = {name: level for level, name in enumerate(LADDER)}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"/]+)/([^"]+)"', re.MULTILINE)


def level_of(folder: str, file_name: str) -> int | None:
    if folder == "widgets" and file_name.startswith("node"):
        return LEVEL["context"]
    return LEVEL.get(folder)


def violations(src: pathlib.Path):
    for path in sorted(src.rglob("*")):
        if path.suffix not in {".h", ".cpp"}:
            continue
        relative = path.relative_to(src)
        own = level_of(relative.parts[0], relative.name)
        if own is None:
            continue
        text = path.read_text(encoding="utf-8", errors="replace")
        for match in INCLUDE.finditer(text):
            target = level_of(match.group(1), pathlib.PurePath(match.group(2)).name)
            if target is not None and target > own:
                line = text.count("\n", 0, match.start()) + 1
                yield f"{relative}:{line}: includes {match.group(1)}/{match.group(2)}, which is above {relative.parts[0]}"


def main() -> int:
    src = pathlib.Path(__file__).resolve().parent.parent / "src"
    found = list(violations(src))
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
