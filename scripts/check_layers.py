#!/usr/bin/env python3
"""Rejects dependencies that go up the subsystem ladder.

Each folder under src/ is one static library; a library may use its own code and
that of the libraries below it, never that of those above. Three kinds of
offence:

- an include of a header from a library above;
- a GLFW include (<GLFW/...>) outside src/host, the only library that talks to
  the window system;
- a declaration of a function that only a library above defines (a forward
  declaration links into the module, since every library ends up in it, and
  would hide the wrong-way call from the include check).

Exit status 1 with one line per offence; 0 when the tree is clean.
"""
import pathlib
import re
import sys

LADDER = ["input", "style", "resources", "renderer", "context", "widgets", "host", "testing", "bindings"]
LEVEL = {name: level for level, name in enumerate(LADDER)}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"/]+)/([^"]+)"', re.MULTILINE)
GLFW_INCLUDE = re.compile(r'^\s*#\s*include\s+<GLFW/[^>]+>', re.MULTILINE)
# A function definition or declaration at the start of a line: a return type,
# then the (possibly qualified) name and its parameter list.
FUNCTION = re.compile(
    r'^(?:(?:inline|static|extern|constexpr|virtual|\[\[nodiscard\]\])\s+)*'
    r'[A-Za-z_][\w:<>,\s\*&]*?[\s\*&]'
    r'(?:(?:[A-Za-z_]\w*)::)*([A-Za-z_]\w*)\s*\(([^;{}]*)\)\s*(?:const\s*)?(?:noexcept\s*)?([;{])',
    re.MULTILINE)
NOT_NAMES = {"if", "for", "while", "switch", "return", "sizeof", "catch", "operator"}


def level_of(folder: str) -> int | None:
    return LEVEL.get(folder)


def sources(src: pathlib.Path):
    for path in sorted(src.rglob("*")):
        if path.suffix not in {".h", ".cpp"}:
            continue
        relative = path.relative_to(src)
        own = level_of(relative.parts[0])
        if own is not None:
            yield path, relative, own, path.read_text(encoding="utf-8", errors="replace")


def line_of(text: str, offset: int) -> int:
    return text.count("\n", 0, offset) + 1


def functions(text: str):
    """(name, offset, is_definition) of every function declared or defined at a line start."""
    for match in FUNCTION.finditer(text):
        name = match.group(1)
        if name not in NOT_NAMES:
            yield name, match.start(), match.group(3) == "{"


def lowest_levels(files) -> tuple[dict[str, int], dict[str, int]]:
    """For every function name: the lowest library defining it, and the lowest declaring it in a header."""
    defined: dict[str, int] = {}
    declared: dict[str, int] = {}
    for path, _, own, text in files:
        for name, _, is_definition in functions(text):
            if is_definition:
                defined[name] = min(defined.get(name, own), own)
            if path.suffix == ".h":
                declared[name] = min(declared.get(name, own), own)
    return defined, declared


def violations(src: pathlib.Path):
    files = list(sources(src))
    defined, declared_in_headers = lowest_levels(files)
    for path, relative, own, text in files:
        folder = relative.parts[0]
        for match in INCLUDE.finditer(text):
            target = level_of(match.group(1))
            if target is not None and target > own:
                yield (f"{relative}:{line_of(text, match.start())}: includes {match.group(1)}/{match.group(2)}, "
                       f"which is above {LADDER[own]}")
        if folder != "host":
            for match in GLFW_INCLUDE.finditer(text):
                yield f"{relative}:{line_of(text, match.start())}: includes GLFW outside src/host"
        for name, offset, is_definition in functions(text):
            if is_definition or name not in defined:
                continue
            # A function of this library or one below, declared where it may be, is fine.
            if defined[name] <= own or declared_in_headers.get(name, own + 1) <= own:
                continue
            yield (f"{relative}:{line_of(text, offset)}: declares {name}, which only "
                   f"{LADDER[defined[name]]} (above {LADDER[own]}) defines")


def main() -> int:
    src = pathlib.Path(__file__).resolve().parent.parent / "src"
    found = list(violations(src))
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
