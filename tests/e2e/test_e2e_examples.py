"""Every example runs headless, draws its window and closes itself after its screenshot."""

import subprocess
import sys
from pathlib import Path

import pytest

EXAMPLES = Path(__file__).resolve().parents[2] / "examples"


@pytest.mark.parametrize("script, size, extra, light", [
    ("gallery.py", (1180, 900), [], False),
    ("gallery.py", (1180, 900), ["--light"], True),
    ("counter.py", (380, 250), [], False),
    ("form.py", (480, 360), [], False),
])
def test_example_runs_and_leaves_a_screenshot(xserver, tmp_path, script, size, extra, light):
    from PIL import Image, ImageStat
    shot = tmp_path / "shot.png"
    result = subprocess.run([sys.executable, str(EXAMPLES / script), *extra, "--screenshot", str(shot)],
                            env=xserver.env, cwd=str(EXAMPLES), capture_output=True, text=True, timeout=120)
    assert result.returncode == 0, result.stdout + result.stderr
    image = Image.open(shot).convert("RGB")
    assert image.size == size
    colours = image.getcolors(maxcolors=1 << 20)
    assert colours is None or len(colours) > 50, "the window looks empty"
    assert "Traceback" not in result.stderr, result.stderr
    brightness = sum(ImageStat.Stat(image.convert("L")).mean)
    assert (brightness > 128) == light, f"mean brightness {brightness:.0f}"
