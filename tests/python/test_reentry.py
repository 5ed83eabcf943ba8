"""Component methods called where no declaration may start.

Each case runs in an application of its own: the process must end normally,
every offending call raises RuntimeError, and the frame drawn afterwards shows
what the compose function declared (a green marker panel, a primary button)
and nothing the offending calls tried to declare (anything red).
"""

import pytest

HEADER = r'''
import gc
import threading

import _reziz as kav
from scenario import event, outcome, record, results, run

RED = (1.0, 0.0, 0.0)
ctx_of_run = []


def marker(ctx):
    ctx.panel("marker", position=(10, 10), size=(60, 60), background=(0.0, 1.0, 0.0), rounding=2)


def keep_passes_coming(n, until):
    """Passes keep coming (the theme flips) until results[until] exists; the last theme is dark."""
    if until in results:
        kav.use_dark_theme()
    else:
        (kav.use_light_theme if n % 2 else kav.use_dark_theme)()


def red_intruder(ctx, id):
    return outcome(ctx.panel, id, position=(300, 200), size=(120, 120), background=RED)
'''

# name -> (compose source, driver steps, keys of offending-call lists)
CASES = {
    "callback declares its own id as another type": (r'''
def compose(ctx, frame, n):
    ctx.button("b1", position=(100, 100), size=(120, 40), style=kav.ButtonStyle.Primary, text="b1",
               on_click=lambda: event("offending", outcome(ctx.label, "b1", text="x", color=RED, font_size=40)))
    marker(ctx)
''', [["click", 160, 120], ["wait", "offending", 1], ["sleep", 0.5], ["grab", "after"]], ["offending"]),

    "callback declares a new id": (r'''
def compose(ctx, frame, n):
    ctx.button("b1", position=(100, 100), size=(120, 40), style=kav.ButtonStyle.Primary, text="b1",
               on_click=lambda: event("offending", red_intruder(ctx, "intruder")))
    ctx.input("i1", position=(100, 160), size=(160, 36),
              on_change=lambda text: event("offending on_change", red_intruder(ctx, "i1")))
    marker(ctx)
''', [["click", 160, 120], ["wait", "offending", 1], ["click", 180, 178], ["type", "a"],
      ["wait", "offending on_change", 1], ["sleep", 0.5], ["grab", "after"]],
        ["offending", "offending on_change"]),

    "conversion hook re-declares the id being built": (r'''
class CaughtHook:
    """Re-declares the id being built from __float__ and carries on."""
    def __float__(self):
        event("offending", red_intruder(ctx_of_run[0], "x"))
        return 30.0


class RaisingHook:
    """Re-declares from __index__ and lets the RuntimeError out of the conversion."""
    def __index__(self):
        ctx_of_run[0].label("y", text="never", color=RED)
        return 1


def compose(ctx, frame, n):
    ctx_of_run[:] = [ctx]
    keep_passes_coming(n, "done")
    if n == 2:
        event("outer", outcome(ctx.label, "x", text="hook", font_size=CaughtHook()))
        event("propagated", outcome(ctx.label, "y", text="hook", z_index=RaisingHook()))
        event("done")
    marker(ctx)
''', [["wait", "done", 1], ["sleep", 0.8], ["grab", "after"]], ["offending", "propagated"]),

    "__del__ during eviction or release declares": (r'''
class Sentinel:
    def __init__(self, ctx, key):
        self.ctx, self.key = ctx, key

    def __del__(self):
        event(self.key, red_intruder(self.ctx, "ghost-" + self.key))


def holding(sentinel):
    return lambda: sentinel


def compose(ctx, frame, n):
    keep_passes_coming(n, "evicted")
    gc.disable()  # the sentinels die by reference count, inside the framework
    if n == 1:
        ctx.button("evicted-one", on_click=holding(Sentinel(ctx, "evicted")), position=(300, 20))
        ctx.button("retyped", on_click=holding(Sentinel(ctx, "replaced")), position=(300, 70))
    if n >= 2:
        ctx.label("retyped", text="now a label", position=(300, 120))
    if n <= 3:
        # the previous pass's closure is released when the node is reset
        ctx.button("recycled", on_click=holding(Sentinel(ctx, "released")), position=(300, 170))
    marker(ctx)
''', [["wait", "evicted", 1], ["sleep", 0.8], ["grab", "after"]], ["evicted", "replaced", "released"]),

    "scroll, image and visible_range from a callback or a conversion": (r'''
class GapHook:
    """Re-declares the scroll area being built as an image from __float__."""
    def __float__(self):
        event("offending conversion", outcome(ctx_of_run[0].image, "s1", "x.png", size=(120, 120)))
        return 4.0


def offend(ctx):
    event("offending click", outcome(ctx.scroll, "s2", lambda: None, position=(300, 200), size=(120, 120),
                                     background=RED))
    event("offending click", outcome(ctx.image, "i2", "x.png", position=(300, 200), size=(120, 120)))
    event("offending click", outcome(ctx.visible_range, 20, 10))


def compose(ctx, frame, n):
    ctx_of_run[:] = [ctx]
    keep_passes_coming(n, "done")
    ctx.button("b1", position=(100, 100), size=(120, 40), style=kav.ButtonStyle.Primary, text="b1",
               on_click=lambda: offend(ctx))
    if n == 2:
        event("outer", outcome(ctx.scroll, "s1", lambda: None, position=(300, 20), size=(80, 80), gap=GapHook()))
        event("done")
    marker(ctx)
''', [["wait", "done", 1], ["click", 160, 120], ["wait", "offending click", 3], ["sleep", 0.5], ["grab", "after"]],
        ["offending click", "offending conversion"]),

    "another thread calls a component method during a pass": (r'''
def compose(ctx, frame, n):
    keep_passes_coming(n, "done")
    if n == 2:
        worker = threading.Thread(target=lambda: event("offending", red_intruder(ctx, "threaded")))
        worker.start()
        worker.join()
        event("done")
    marker(ctx)
''', [["wait", "done", 1], ["sleep", 0.8], ["grab", "after"]], ["offending"]),
}


def near(pixel, expected, tolerance=10):
    return all(abs(a - b) <= tolerance for a, b in zip(pixel, expected))


@pytest.mark.parametrize("case", CASES)
def test_reentry_is_refused_and_the_frame_shows_the_declarations(scenario, case):
    pytest.importorskip("PIL")
    compose, steps, offending_keys = CASES[case]
    result = scenario(HEADER + compose + f"\nrun(compose, steps={steps!r})\n")
    assert result.returncode == 0, result.describe()
    assert result["exit_code"] == 0, result.describe()
    for key in offending_keys:
        calls = result[key]
        assert calls, (key, result.describe())
        for call in calls:
            assert call.get("raised") == "RuntimeError", (key, call)
    if "hook" in case:
        # the hook that caught the refusal let its outer call succeed; the
        # one that let it out made its outer call raise it unchanged
        assert result["outer"] == [{"returned": "None"}], result.describe()
        assert "声明过程中" in result["propagated"][0]["message"], result["propagated"]
    if "conversion" in case:
        # the scroll area whose hook was refused is declared all the same
        assert result["outer"] == [{"returned": "None"}], result.describe()
    image = result.image("after")
    assert near(image.getpixel((40, 40)), (0, 255, 0)), image.getpixel((40, 40))
    rgb = image.tobytes()
    reds = sum(1 for i in range(0, len(rgb), 3) if rgb[i] > 200 and rgb[i + 1] < 80 and rgb[i + 2] < 80)
    assert reds == 0, f"{reds} red pixels: an offending call drew"

