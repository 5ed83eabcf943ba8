"""Geometry far beyond the window: drawn as far as it shows, in bounded memory, never a crash.

Each case is an app run as a subprocess under X (see scenario.py): it declares
the odd panel on every pass, a screenshot shows what of it is visible, and the
process must end normally with its resident memory far below what a surface of
the panel's full size would take.
"""

import pytest

RED = (255, 0, 0)

APP = '''
import math
import _reziz as kav
from scenario import record, run

def resident_mib():
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return 0

def compose(ctx, frame, n):
    kav.use_dark_theme((0, 0, 0))
    ctx.panel("odd", position=POSITION, size=SIZE, background=(1, 0, 0), blur=BLUR)
    record("resident MiB", resident_mib())

run(compose, steps=[["sleep", 1.0], ["grab", "window"]], width=400, height=300)
'''

CASES = {
    # size, position, blur, a point that shows the panel, a point that shows the background
    "enormous": ((1e8, 1e8), (0, 0), 0.0, (200, 150), None),
    "larger than the window": ((12000, 12000), (100, 100), 0.0, (300, 200), (50, 50)),
    "not a number, blurred": ((float("nan"), 50), (10, 10), 0.2, None, (30, 30)),
    "infinite": ((float("inf"), 40), (10, 10), 0.0, None, (30, 30)),
}


@pytest.mark.parametrize("name", CASES)
def test_odd_sizes_draw_what_shows_in_bounded_memory(scenario, name):
    pytest.importorskip("PIL")
    size, position, blur, inside, outside = CASES[name]
    source = APP.replace("SIZE", repr(size).replace("nan", "math.nan").replace("inf", "math.inf"))
    source = source.replace("POSITION", repr(position)).replace("BLUR", repr(blur))
    result = scenario(source)
    assert result.returncode == 0, result.describe()
    assert result["exit_code"] == 0
    # 12000 x 12000 texels alone would be 550 MiB; the app itself is near 120.
    assert result["resident MiB"] < 300, result.describe()
    image = result.image("window")
    if inside is not None:
        assert all(abs(a - b) <= 8 for a, b in zip(image.getpixel(inside), RED)), image.getpixel(inside)
    if outside is not None:
        assert all(value <= 8 for value in image.getpixel(outside)), image.getpixel(outside)
