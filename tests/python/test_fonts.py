"""Hostile files as the application font.

The title font is looked up under the working directory (font/…), so any
folder an application is started from can supply one. Files that crashed the
earlier font parser (the fuzz seed corpus), noise, a truncated font and an
empty file take its place: the application must draw its text with the
fallback fonts and exit normally.
"""

from __future__ import annotations

import random
from pathlib import Path

import pytest

CORPUS = Path(__file__).resolve().parents[2] / "fuzz" / "corpus" / "font"
TITLE_FONT = Path("font") / "YouSheBiaoTiHei-2.ttf"
DEJAVU = Path("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")

APP = """
import _reziz as kav
from scenario import run


def compose(ctx, frame, n):
    kav.use_dark_theme((0, 0, 0))
    ctx.label("text", text="Hello 中文", position=(20, 20), font_size=40, color=(1, 1, 1))


run(compose, steps=[["sleep", 1.0], ["grab", "text"]])
"""


def _hostile_fonts():
    cases = {path.name: path.read_bytes() for path in sorted(CORPUS.iterdir())}
    cases["noise"] = random.Random(7).randbytes(20000)
    cases["empty"] = b""
    if DEJAVU.exists():
        cases["truncated"] = DEJAVU.read_bytes()[:30000]
    return cases


HOSTILE = _hostile_fonts()


def _ink(image):
    """The bounding box of the text's light pixels and how many there are."""
    grey = image.convert("L").point(lambda v: 255 if v > 128 else 0)
    return grey.getbbox(), grey.histogram()[255]


@pytest.fixture(scope="module")
def fallback_ink(module_scenario):
    pytest.importorskip("PIL")
    result = module_scenario(APP)
    assert result.returncode == 0, result.describe()
    return _ink(result.image("text"))


@pytest.mark.parametrize("name", sorted(HOSTILE))
def test_hostile_title_font_draws_with_the_fallback(scenario, tmp_path, fallback_ink, name):
    font = tmp_path / TITLE_FONT
    font.parent.mkdir(parents=True)
    font.write_bytes(HOSTILE[name])
    result = scenario(APP)
    assert result.returncode == 0, result.describe()
    assert result["exit_code"] == 0
    # A title font that was found but is unusable leaves the script fallback
    # (not the system sans that stands in for a missing one) to draw the
    # Latin letters: the same text in the same place, in another face.
    box, count = _ink(result.image("text"))
    expected_box, expected_count = fallback_ink
    assert box is not None, name
    assert all(abs(a - b) <= 12 for a, b in zip(box, expected_box)), (name, box, expected_box)
    assert 0.6 * expected_count <= count <= 1.6 * expected_count, (name, count, expected_count)
    # Refused with one line naming the file, or (a readable font whose
    # glyphs are broken) opened and never used.
    skipped = [line for line in result.stderr.splitlines() if "font skipped" in line]
    assert len(skipped) <= 1, result.stderr
    assert all(str(TITLE_FONT) in line for line in skipped)
