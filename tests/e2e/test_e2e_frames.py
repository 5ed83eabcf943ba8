"""Composition passes seen from outside: how many happen for real input and for
none, a compose that raises on every pass, the palette switched from compose,
and where the flex row, a bordered panel, a label's glyphs and an input's caret
land on screen."""

import re
import subprocess
import time
from pathlib import Path

import pytest

from harness import app_geometry, close_to, rgb8, wait_for

GEOMETRY = app_geometry("frames.py")
DARK_BACKGROUND = rgb8(0.10, 0.10, 0.12)
DARK_PRIMARY = rgb8(0.30, 0.60, 1.00)
COMPOSE = re.compile(r"^compose (\d+)$")
REPORT = "PyKAV compose 回调异常:"


@pytest.fixture(scope="module")
def app(launch):
    app = launch("frames.py", "e2e frames")
    yield app
    app.close()


def compose_calls(app):
    return [int(m.group(1)) for m in map(COMPOSE.match, app.stdout) if m]


def wait_still(app, quiet=0.5):
    """Waits until compose has not been called for ``quiet`` seconds; returns the call count."""
    seen = {"count": -1, "since": 0.0}

    def settled():
        count, now = len(compose_calls(app)), time.monotonic()
        if count != seen["count"]:
            seen.update(count=count, since=now)
            return None
        return count if now - seen["since"] >= quiet else None
    return wait_for(settled, message="composition to stop")


def rest_pointer(app):
    """Pointer over the background, every widget's animation over, nothing focused."""
    app.click(*GEOMETRY.BLANK)
    return wait_still(app)


def set_palette(app, light):
    """Switches the palette from compose (the app's checkbox asks for it) unless it is already on."""
    palettes = app.lines("palette ")
    if (palettes[-1] == "palette light" if palettes else False) == light:
        return
    x, y, w, h = GEOMETRY.LIGHT
    start = len(app.stdout)
    app.click(x + w / 2, y + h / 2)
    app.wait_line(f"palette {'light' if light else 'dark'}", start=start)
    # use_light_theme() / use_dark_theme() without a colour clear to white / black.
    app.wait_pixel(*GEOMETRY.BLANK, (255, 255, 255) if light else (0, 0, 0), what="cleared colour")


def test_the_first_frame_shows_the_dark_background_and_compose_counts_its_calls(app):
    # The first test of the module: nothing has switched the palette yet.
    assert close_to(app.pixel(*GEOMETRY.BLANK), DARK_BACKGROUND, 3), app.pixel(*GEOMETRY.BLANK)
    calls = compose_calls(app)
    assert calls and calls == list(range(1, len(calls) + 1)), calls


def test_a_still_pointer_causes_no_composition(app):
    before = rest_pointer(app)
    deadline = time.monotonic() + 1.0
    while time.monotonic() < deadline:             # a behavioural count over a second of stillness
        assert len(compose_calls(app)) == before, app.output()
        time.sleep(0.05)
    assert app.process.poll() is None


@pytest.mark.parametrize("key", ["F2", "a", "shift"])
def test_a_key_press_is_exactly_one_composition_pass(app, key):
    before = rest_pointer(app)
    app.x.xdotool("keydown", key)
    try:
        wait_for(lambda: len(compose_calls(app)) > before, message=f"a pass for {key}")
        assert wait_still(app) == before + 1, app.output()
    finally:
        app.x.xdotool("keyup", key)
    wait_still(app)


def test_a_raising_compose_reports_every_pass_and_the_window_keeps_running(app):
    rest_pointer(app)
    out, err = len(app.stdout), len(app.stderr)
    x, y, w, h = GEOMETRY.RAISING
    app.click(x + w / 2, y + h / 2)
    app.wait_line("raising True", start=out)
    for key in ("F3", "F4", "F5"):                 # passes of their own, all raising
        count = len(compose_calls(app))
        app.key(key)
        wait_for(lambda: len(compose_calls(app)) > count, message="a raising pass")
    app.click(x + w / 2, y + h / 2)                # still declared before the raise: it still works
    app.wait_line("raising False", start=out)
    app.sync()
    raising = [int(line.split()[1]) for line in app.lines("compose ", out) if line.endswith(" raises")]
    assert len(raising) >= 4, app.output()
    assert app.lines(REPORT, out) == [REPORT] * len(raising)
    failures = [int(m.group(1)) for m in
                (re.match(r"^ValueError: compose call (\d+) failed on purpose$", line) for line in app.stderr[err:])
                if m]
    assert failures == raising
    tracebacks = [line for line in app.stderr[err:] if line == "Traceback (most recent call last):"]
    assert len(tracebacks) == len(raising)
    assert app.process.poll() is None


def test_use_light_theme_from_compose_changes_the_cleared_colour(app):
    set_palette(app, light=True)
    set_palette(app, light=False)


def scan_row(app):
    """First and last x of each row colour along the row's middle line."""
    x, y, w, h = GEOMETRY.ROW
    image = app.grab()
    spans = {}
    for px in range(x - 10, x + w + 10):
        pixel = image.getpixel((px, y + h // 2))
        for index, colour in enumerate(GEOMETRY.ROW_COLOURS):
            if close_to(pixel, rgb8(*colour), 8):
                first, _ = spans.get(index, (px, px))
                spans[index] = (first, px)
    return spans


def test_a_row_shares_its_free_space_by_flex_after_fixed_children_and_gaps(app):
    x, _, w, _ = GEOMETRY.ROW
    gap, fixed = GEOMETRY.ROW_GAP, GEOMETRY.FIXED_WIDTH
    free = w - fixed - 2 * gap
    one, three = free * 1 / 4, free * 3 / 4
    expected = {0: (x, x + fixed), 1: (x + fixed + gap, x + fixed + gap + one),
                2: (x + fixed + 2 * gap + one, x + fixed + 2 * gap + one + three)}
    spans = wait_for(lambda: (lambda s: s if len(s) == 3 else None)(scan_row(app)), message="the three row panels")
    for index, (left, right) in expected.items():
        first, last = spans[index]
        assert abs(first - left) <= 1 and abs(last + 1 - right) <= 1, (index, spans, expected)


def test_a_bordered_panel_shows_its_ring_inside_the_frame_and_the_inset_fill(app):
    x, y, w, h = GEOMETRY.BORDERED
    border, fill = rgb8(*GEOMETRY.BORDER_COLOUR), rgb8(*GEOMETRY.FILL_COLOUR)
    background = app.pixel(*GEOMETRY.BLANK)
    cases = [
        ((1, h // 2), border), ((w - 2, h // 2), border), ((w // 2, 1), border), ((w // 2, h - 2), border),
        ((4, 4), border),                          # the ring follows the rounded corner
        ((7, h // 2), fill), ((w // 2, h // 2), fill), ((w - 8, h // 2), fill), ((w // 2, 7), fill),
        ((8, 8), fill),                            # inside the inset's rounded corner
        ((0, 0), background), ((w - 1, h - 1), background),  # cut off by the rounding
    ]
    for (dx, dy), colour in cases:
        app.wait_pixel(x + dx, y + dy, colour, tolerance=10, what=f"bordered panel at +({dx}, {dy})")


def dejavu_path():
    if (Path(__file__).resolve().parents[2] / "font" / "YouSheBiaoTiHei-2.ttf").exists():
        pytest.skip("the project's title font is installed; the label is not drawn with the system sans")
    found = subprocess.run(["fc-match", "-f", "%{file}", "sans-serif"], capture_output=True, text=True)
    path = found.stdout.strip()
    if found.returncode != 0 or Path(path).name != "DejaVuSans.ttf":
        pytest.skip(f"the system sans-serif is {path!r}, not DejaVu Sans")
    return path


def expected_label_box():
    """The ink box of the label from the font file itself: the framework scales glyphs so that
    the font size is the font's ascent-to-descent height; Pillow's size is the em."""
    from PIL import Image, ImageDraw, ImageFont
    path = dejavu_path()
    reference = 2000
    ascent, descent = ImageFont.truetype(path, reference).getmetrics()
    font = ImageFont.truetype(path, GEOMETRY.LABEL_FONT_SIZE * reference / (ascent + descent))
    # Rendered by FreeType and cut at the same coverage as the screen's ink test.
    pen = 40
    canvas = Image.new("L", (pen * 2 + 400, pen * 3), 0)
    ImageDraw.Draw(canvas).text((pen, pen * 2), GEOMETRY.LABEL_TEXT, font=font, fill=255, anchor="ls")
    left, top, right, bottom = canvas.point(lambda v: 255 if v > 90 // 3 else 0).getbbox()
    x, y = GEOMETRY.LABEL                          # the label's position is its pen start on the baseline
    return x + left - pen, y + top - pen * 2, x + right - pen, y + bottom - pen * 2


def ink_box(image, region, background):
    x0, y0, x1, y1 = region
    ink = [(px, py) for py in range(y0, y1) for px in range(x0, x1)
           if sum(abs(a - b) for a, b in zip(image.getpixel((px, py)), background)) > 90]
    if not ink:
        return None, []
    xs, ys = [p[0] for p in ink], [p[1] for p in ink]
    return (min(xs), min(ys), max(xs) + 1, max(ys) + 1), ink


@pytest.mark.parametrize("light", [False, True])
def test_a_labels_glyphs_lie_in_their_measured_box_in_the_themes_text_colour(app, light):
    box = expected_label_box()
    tolerance = 2                                  # hinting and kerning in FreeType, none in the framework
    set_palette(app, light)
    try:
        found = wait_for(lambda: label_in_text_colour(app, box, light), timeout=10,
                         message="the label drawn in the text colour")
    finally:
        set_palette(app, False)
    for got, want in zip(found, box):
        assert abs(got - want) <= tolerance, (found, box)


def label_in_text_colour(app, box, light):
    """The label's ink box once its most saturated pixel has the palette's text colour."""
    background = app.pixel(*GEOMETRY.BLANK)
    text_colour = (0, 0, 0) if light else (255, 255, 255)
    region = tuple(round(v) + d for v, d in zip(box, (-15, -15, 15, 15)))

    image = app.grab()
    found, ink = ink_box(image, region, background)
    if found is None:
        return None
    extreme = max(ink, key=lambda p: sum(abs(a - b) for a, b in zip(image.getpixel(p), background)))
    return found if close_to(image.getpixel(extreme), text_colour, 12) else None


def test_text_typed_right_after_a_ctrl_shortcut_is_ignored(app):
    rest_pointer(app)
    sx, sy, sw, sh = GEOMETRY.SLOW
    start = len(app.stdout)
    app.click(sx + sw / 2, sy + sh / 2)
    app.wait_line("slow True", start=start)
    try:
        x, y, w, h = GEOMETRY.INPUT
        app.click(x + 40, y + h / 2)
        app.type("abc")
        app.wait_line(lambda line: line.startswith("change ") and line.endswith("abc'"), "the typed text", start)
        # Ctrl+A and a "q" (no shortcut letter) sent in one go: with frames of 50 ms the "q"
        # comes in the shortcut's frame or the next one, and is no typing of the user's.
        chained = len(app.stdout)
        app.x.xdotool("keydown", "ctrl", "key", "--delay", 0, "a", "keyup", "ctrl", "type", "--delay", 0, "q")
        # A focused box keeps frames coming; after a few more the guard is over, and text
        # typed then replaces the selection as usual.
        passes = len(compose_calls(app))
        wait_for(lambda: len(compose_calls(app)) >= passes + 4, message="frames after the shortcut")
        app.type("y")
        first = app.wait_line(lambda line: line.startswith("change "), "the next change", chained)
        assert first == "change 'y'", [line for line in app.stdout[start:] if not COMPOSE.match(line)]
    finally:
        app.click(sx + sw / 2, sy + sh / 2)
        app.wait_line("slow False", start=start)


def caret_pixels(app):
    x, y, w, h = GEOMETRY.INPUT
    image = app.grab()
    return [(px, py) for py in range(y + 6, y + h - 6) for px in range(x + 8, x + w - 8)
            if close_to(image.getpixel((px, py)), DARK_PRIMARY, 12)]


def test_clicking_elsewhere_unfocuses_the_input_and_hides_its_caret(app):
    rest_pointer(app)
    x, y, w, h = GEOMETRY.INPUT
    start = len(app.stdout)
    app.click(x + 40, y + h / 2)
    app.type("ab")
    app.wait_line(lambda line: line.startswith("change ") and line.endswith("ab'"), "the typed text", start)
    typed = app.lines("change", start)
    caret = wait_for(lambda: caret_pixels(app), message="the caret to show")
    assert max(px for px, _ in caret) - min(px for px, _ in caret) <= 3   # a thin bar
    app.click(*GEOMETRY.BLANK)
    app.type("c")
    app.sync()
    # Over more than two blink periods the caret never shows again.
    deadline = time.monotonic() + 2.2
    while time.monotonic() < deadline:
        assert caret_pixels(app) == []
        time.sleep(0.1)
    assert app.lines("change", start) == typed      # the box no longer takes keys
