#!/usr/bin/env python3
"""Type-checks the examples against the _reziz stub package, then checks that
mypy reports each deliberate mistake in tests/typing/mistakes.py: an error on
every line marked `# error` and on no other line.

    .venv/bin/python scripts/check_types.py
"""

from __future__ import annotations

import re
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
MISTAKES = ROOT / "tests" / "typing" / "mistakes.py"


def mypy(*paths: Path) -> subprocess.CompletedProcess[str]:
    return subprocess.run([sys.executable, "-m", "mypy", "--check-untyped-defs", "--no-error-summary",
                           "--cache-dir", str(ROOT / "build" / "mypy-cache"), *map(str, paths)],
                          cwd=ROOT, capture_output=True, text=True)


def main() -> int:
    examples = mypy(ROOT / "examples")
    if examples.returncode != 0:
        print("mypy found errors in the examples:\n" + examples.stdout + examples.stderr)
        return 1

    marked = {number for number, line in enumerate(MISTAKES.read_text(encoding="utf-8").splitlines(), 1)
              if line.rstrip().endswith("# error")}
    reported = {int(match.group(1)) for match in re.finditer(r"mistakes\.py:(\d+): error:", mypy(MISTAKES).stdout)}
    missed, unexpected = sorted(marked - reported), sorted(reported - marked)
    if missed or unexpected:
        print(f"mistakes.py: mypy missed lines {missed}, reported unmarked lines {unexpected}")
        print(mypy(MISTAKES).stdout)
        return 1
    print(f"examples type-check; mypy reports all {len(marked)} deliberate mistakes")
    return 0


if __name__ == "__main__":
    sys.exit(main())
