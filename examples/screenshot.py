"""Runs an example, or saves a picture of its window without showing one.

The examples accept ``--screenshot PATH``: then the application runs under
``_reziz.testing`` instead of ``run_app``: offscreen (no display needed where
Mesa's surfaceless EGL is available), stepped with a virtual clock until its
animations have settled, and its last frame is written as a PNG. The same
example gives the same picture run after run.
"""

import os
import sys

# Steps of 1/60 s before giving up on animations settling: ten seconds.
SETTLE_STEPS = 600


def run_example(config, compose, screenshot=None):
    """``run_app(config, compose)``, or, when ``screenshot`` (a path) is given, the
    settled picture of the application saved there. Returns the exit code."""
    from _reziz import run_app, testing
    if not screenshot:
        return run_app(config, compose)
    with testing.App(config, compose) as app:
        app.settle(max_steps=SETTLE_STEPS)
        image = app.screenshot()
    os.makedirs(os.path.dirname(os.path.abspath(screenshot)), exist_ok=True)
    image.save_png(screenshot)
    print(f"screenshot: {image.width}x{image.height} written to {screenshot}", flush=True)
    return 0


def screenshot_argument(argv=None):
    """The PATH of a ``--screenshot PATH`` command-line option, or None."""
    argv = sys.argv[1:] if argv is None else argv
    if "--screenshot" in argv:
        index = argv.index("--screenshot")
        if index + 1 < len(argv):
            return argv[index + 1]
        raise SystemExit("--screenshot needs a PATH")
    return None
