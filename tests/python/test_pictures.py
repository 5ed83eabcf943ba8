"""Pictures in a running application (the testing kit, in this process): what
reaches the screen from buffers and files as they change, pictures at their own
size, photos with an EXIF orientation, and the picture budget."""

from __future__ import annotations

import pathlib
import time

import numpy as np
import pytest
from PIL import Image as PilImage
from PIL import ImageOps

import _reziz
from _reziz import AppConfig, testing

CONFIG = AppConfig(title="pictures", width=120, height=100)
RED, GREEN, BLUE = (255, 0, 0), (0, 255, 0), (0, 0, 255)
# Longer than the file check interval of the picture cache.
FILE_CHECK_WAIT = 0.6


class Shown:
    """Composes one picture from `source()`; every `compose_again()` makes the kit
    compose and draw a new frame, as input would."""

    def __init__(self, app_source, **keywords):
        self.source = app_source
        self.keywords = keywords
        self.moves = 0

    def compose(self, ctx, frame):
        ctx.image("picture", self.source(), **self.keywords)

    def compose_again(self, app):
        self.moves += 1
        app.move(100 + self.moves % 7, 90)
        app.step()


def pixel(app, x, y):
    return app.screenshot().pixel(x, y)[:3]


def test_a_fresh_array_each_composition_shows_its_own_pixels():
    # Each array is freed after its composition, so the next one often gets
    # the same address for the object and for its pixels.
    colours = [RED, GREEN, BLUE, RED, BLUE, GREEN]
    now = {"colour": colours[0]}
    shown = Shown(lambda: np.full((8, 8, 3), now["colour"], np.uint8), position=(0, 0), size=(40, 40), fit="fill")
    with testing.App(CONFIG, shown.compose) as app:
        app.step()
        for colour in colours:
            now["colour"] = colour
            shown.compose_again(app)
            assert pixel(app, 20, 20) == colour


def test_the_same_array_changed_in_place_shows_the_change_when_its_version_does():
    pixels = np.full((8, 8, 3), RED, np.uint8)
    state = {"version": 0}

    def compose(ctx, frame):
        ctx.image("picture", pixels, version=state["version"], position=(0, 0), size=(40, 40), fit="fill")

    shown = Shown(None)
    with testing.App(CONFIG, compose) as app:
        app.step()
        pixels[:] = GREEN
        shown.compose_again(app)
        assert pixel(app, 20, 20) == RED, "same object, same version: the pixels already shown"
        state["version"] = 1
        shown.compose_again(app)
        assert pixel(app, 20, 20) == GREEN


def save_png(path: pathlib.Path, colour, size=(10, 10)):
    # Written beside and renamed, as a download or a thumbnail generator does.
    partial = path.with_suffix(".part")
    PilImage.new("RGB", size, colour).save(partial, format="PNG")
    partial.replace(path)


def test_a_file_written_after_it_was_first_declared_or_replaced_later_is_shown(tmp_path):
    path = tmp_path / "late.png"
    shown = Shown(lambda: str(path), position=(0, 0), size=(40, 40), fit="fill", background=BLUE)
    with testing.App(CONFIG, shown.compose) as app:
        app.step()
        assert pixel(app, 20, 20) == BLUE, "no file yet: the background"
        save_png(path, RED)
        time.sleep(FILE_CHECK_WAIT)
        shown.compose_again(app)
        assert pixel(app, 20, 20) == RED
        save_png(path, GREEN, size=(12, 12))
        time.sleep(FILE_CHECK_WAIT)
        shown.compose_again(app)
        assert pixel(app, 20, 20) == GREEN


def noise(height, width, seed):
    rng = np.random.default_rng(seed)
    pixels = rng.integers(0, 256, (height, width, 4), dtype=np.uint8)
    pixels[..., 3] = 255
    return pixels


@pytest.mark.parametrize("kind", ["buffer", "png file"])
@pytest.mark.parametrize("position", [(10, 12), (0, 0)])
def test_a_picture_at_its_own_size_is_copied_pixel_for_pixel(tmp_path, kind, position):
    pixels = noise(23, 37, seed=position[0] + 1)
    source = pixels
    if kind == "png file":
        source = str(tmp_path / "noise.png")
        PilImage.fromarray(pixels).save(source)
    shown = Shown(lambda: source, position=position)
    with testing.App(CONFIG, shown.compose) as app:
        app.step()
        screen = np.asarray(app.screenshot())
    x, y = position
    np.testing.assert_array_equal(screen[y:y + 23, x:x + 37], pixels)


@pytest.mark.parametrize("orientation", range(1, 9))
def test_photos_are_shown_upright_as_their_exif_orientation_says(tmp_path, orientation):
    stored = np.zeros((16, 32, 3), np.uint8)
    stored[:8, :16], stored[:8, 16:], stored[8:, :16], stored[8:, 16:] = RED, GREEN, BLUE, (255, 255, 255)
    exif = PilImage.Exif()
    exif[0x0112] = orientation
    path = tmp_path / f"photo{orientation}.jpg"
    PilImage.fromarray(stored).save(path, exif=exif, quality=95)
    upright = np.asarray(ImageOps.exif_transpose(PilImage.open(path)).convert("RGB")).astype(int)
    shown = Shown(lambda: str(path), position=(0, 0))
    with testing.App(CONFIG, shown.compose) as app:
        app.step()
        frame = app.frame_of("picture")
        screen = np.asarray(app.screenshot())[:, :, :3].astype(int)
    assert (frame.width, frame.height) == (upright.shape[1], upright.shape[0])
    assert np.abs(screen[:upright.shape[0], :upright.shape[1]] - upright).max() <= 8


@pytest.mark.parametrize("path", ["picture.png\0.jpg", b"picture.png\0", pathlib.PurePosixPath("a\0b.png")])
def test_a_nul_in_a_path_raises_value_error_as_open_does(path):
    with pytest.raises(ValueError, match="null byte"):
        open(path)
    errors = []

    def compose(ctx, frame):
        try:
            ctx.image("picture", path)
        except ValueError as error:
            errors.append(str(error))

    with testing.App(CONFIG, compose) as app:
        app.step()
    assert errors and "null byte" in errors[0]


def test_the_picture_budget_is_256_mib_by_default_and_settable():
    assert _reziz.picture_budget() == 256 << 20
    try:
        _reziz.set_picture_budget(1 << 20)
        assert _reziz.picture_budget() == 1 << 20
        with pytest.raises(ValueError, match=">= 0"):
            _reziz.set_picture_budget(-1)
        with pytest.raises(TypeError):
            _reziz.set_picture_budget("big")
        assert _reziz.picture_budget() == 1 << 20
    finally:
        _reziz.set_picture_budget(256 << 20)


def test_pictures_over_the_budget_are_read_again_and_look_the_same(tmp_path):
    paths = []
    for i in range(3):
        paths.append(tmp_path / f"p{i}.png")
        PilImage.fromarray(noise(30, 30, seed=i)).save(paths[-1])
    now = {"index": 0}
    shown = Shown(lambda: str(paths[now["index"]]), position=(0, 0))
    _reziz.set_picture_budget(0)
    try:
        with testing.App(CONFIG, shown.compose) as app:
            app.step()
            first = np.asarray(app.screenshot())[:30, :30].copy()
            for index in (1, 2, 0):
                now["index"] = index
                shown.compose_again(app)
                shown.compose_again(app)
            np.testing.assert_array_equal(np.asarray(app.screenshot())[:30, :30], first)
    finally:
        _reziz.set_picture_budget(256 << 20)
