"""The KAV-RYN widget gallery: every widget, in rows and columns, on cards, with a
dark/light theme switch in the header; scroll areas, pictures and a selectable list
included. Tab and Shift+Tab move the keyboard focus, Space and Enter press, the arrows
move sliders, segmented controls and the list's selection, Ctrl+S is a shortcut.

    python examples/gallery.py                       # interactive; Escape closes it
    python examples/gallery.py --screenshot out.png  # save a picture and close
"""

import argparse
import sys
from typing import Dict, Tuple, Union

from _reziz import (AppConfig, ButtonStyle, CrossAxisAlignment, RectFrame, UIContext, use_dark_theme,
                    use_light_theme)
from screenshot import run_example

TITLE = "KAV-RYN Gallery"

# The palettes' own colours, so that the app can draw in them too, and a card
# colour between the background and the widgets' surface for each.
Colour = Union[Tuple[float, float, float], Tuple[float, float, float, float]]
PALETTES: Dict[str, Dict[str, Colour]] = {
    "dark": dict(background=(0.10, 0.10, 0.12), primary=(0.30, 0.60, 1.00), border=(0.30, 0.30, 0.30),
                 muted=(0.62, 0.64, 0.70), shadow=(0, 0, 0, 0.45), card=(0.125, 0.125, 0.15)),
    "light": dict(background=(0.95, 0.95, 0.97), primary=(0.20, 0.50, 0.90), border=(0.80, 0.80, 0.80),
                  muted=(0.38, 0.40, 0.46), shadow=(0, 0, 0, 0.12), card=(0.975, 0.975, 0.985)),
}

ICON_HEART = "\uf004"
ICON_GEAR = "\uf013"
ICON_CHECK = "\uf00c"


class Gallery:
    def __init__(self):
        self.light = False
        self.clicks = 0
        self.last_button = "none yet"
        self.volume = 0.62
        self.toggles = {"email": True, "digest": False, "wifi": True, "bluetooth": False}
        self.period = 1
        self.quality = 2
        self.name = ""
        self.greeting = "Type a name and press Enter"
        self.notes = "Multi-line input:\nlines wrap as you type."
        self.status = "Ready. Tab moves the focus; Escape closes the window."
        self.selected_row = 0
        self.list_jump = False  # the next list offset is shown at once
        self.settings_offset = (0.0, 0.0)
        self.list_offset = (0.0, 0.0)
        self.enabled_rows = {1, 4, 7}
        self.picture = gradient_picture(96, 64)

    # ---- state changes ----
    def note(self, text):
        self.status = text
        print(text, flush=True)

    def set_theme(self, light):
        self.light = light
        palette = PALETTES["light" if light else "dark"]
        # Keep each palette's own background (without one the call picks white or black).
        (use_light_theme if light else use_dark_theme)(palette["background"])
        self.note(f"Theme: {'light' if light else 'dark'}")

    def clicked(self, name):
        def on_click():
            self.clicks += 1
            self.last_button = name
            self.note(f"Button '{name}' clicked")
        return on_click

    def toggled(self, key):
        def on_change(checked):
            self.toggles[key] = checked
            self.note(f"{key}: {'on' if checked else 'off'}")
        return on_change

    def set_volume(self, value):
        self.volume = value

    def set_period(self, index):
        self.period = index
        self.note(f"Period: {PERIODS[index]}")

    def set_quality(self, index):
        self.quality = index

    def set_name(self, text):
        self.name = text

    def greet(self):
        self.greeting = f"Hello, {self.name.strip() or 'stranger'}!"
        self.note(self.greeting)

    def scrolled(self, name):
        def on_scroll(offset):
            setattr(self, name, offset)
        return on_scroll

    def row_toggled(self, index):
        def on_change(checked):
            (self.enabled_rows.add if checked else self.enabled_rows.discard)(index)
            self.note(f"Setting {index + 1}: {'on' if checked else 'off'}")
        return on_change

    def set_notes(self, text):
        self.notes = text

    def select_row(self, index):
        self.selected_row = min(max(index, 0), LIST_ROWS - 1)
        self.note(f"Row {self.selected_row + 1:,} selected")

    def key(self, key, modifiers, text):
        """Up and Down move the list's selection when no widget used them."""
        steps = {"up": -1, "down": 1, "pageup": -10, "pagedown": 10}
        if key not in steps or modifiers:
            return False
        self.select_row(self.selected_row + steps[key])
        # Keeps the selected row in view: the list jumps rather than glides.
        top, view = self.list_offset[1], self.card_h - 72 - 12
        row_top = self.selected_row * LIST_ROW
        if row_top < top or row_top + LIST_ROW > top + view:
            self.list_offset = (0.0, max(0.0, row_top - view / 2))
            self.list_jump = True
        return True

    # ---- composition ----
    def compose(self, ctx: UIContext, frame: RectFrame) -> None:
        p = PALETTES["light" if self.light else "dark"]
        self.p = p
        margin, gap = 24, 16
        width = frame.width - 2 * margin

        def header():
            ctx.label("title", text="KAV-RYN", font_size=34)
            ctx.label("subtitle", text="widget gallery", font_size=18, color=p["muted"], margin=(12, 10, 0, 0))
            ctx.panel("header_spacer", flex=1, background=(0, 0, 0, 0))
            ctx.switcher("theme", checked=self.light, label="Light theme", font_size=16,
                         on_change=self.set_theme, size=(46, 24), margin=(0, 0, 110, 0))
        ctx.row(header, position=(margin, margin), size=(width, 48))

        top = margin + 48 + gap
        footer = 28
        area_h = frame.height - top - margin - footer - gap
        cols, rows = 3, 3
        card_w = (width - gap * (cols - 1)) / cols
        card_h = (area_h - gap * (rows - 1)) / rows
        cards = [("Buttons", self.buttons), ("Slider and progress", self.values), ("Checkboxes and switches", self.toggles_card),
                 ("Segmented control", self.segments), ("Text input", self.inputs), ("Typography", self.typography),
                 ("Scroll area", self.scrolling), ("Selectable list of 10,000", self.long_list),
                 ("Images", self.images)]
        for i, (title, body) in enumerate(cards):
            x = margin + (i % cols) * (card_w + gap)
            y = top + (i // cols) * (card_h + gap)
            self.card(ctx, f"card{i}", title, body, x, y, card_w, card_h)

        ctx.label("status", text=self.status, font_size=15, color=p["muted"],
                  position=(margin + 4, frame.height - margin - footer + 6))
        ctx.shortcut("ctrl+s", lambda: self.note("Saved (Ctrl+S)"))
        ctx.on_key(self.key)

    def card(self, ctx, key, title, body, x, y, w, h):
        self.card_h = h
        p = self.p
        ctx.panel(f"{key}_bg", position=(x, y), size=(w, h), rounding=14, background=p["card"],
                  border=(1, p["border"]),
                  shadow=(18, 6, p["shadow"]))
        inner = w - 40

        def content():
            ctx.label(f"{key}_title", text=title, font_size=20, color=p["primary"])
            body(ctx, key, inner)
        ctx.column(content, position=(x + 20, y + 16), size=(inner, h - 32), gap=12)

    def buttons(self, ctx, key, inner):
        def first_row():
            ctx.button("b_default", text="Default", size=(104, 40), on_click=self.clicked("Default"))
            ctx.button("b_primary", text="Primary", style=ButtonStyle.Primary, size=(104, 40),
                       on_click=self.clicked("Primary"))
            ctx.button("b_outline", text="Outline", style=ButtonStyle.Outline, size=(104, 40),
                       on_click=self.clicked("Outline"))
        ctx.row(first_row, size=(inner, 44), gap=10)

        def second_row():
            ctx.button("b_like", text="Like", icon=ICON_HEART, style=ButtonStyle.Primary, size=(104, 40),
                       on_click=self.clicked("Like"))
            ctx.button("b_gear", icon=ICON_GEAR, size=(44, 40), on_click=self.clicked("Settings"))
            ctx.button("b_disabled", text="Disabled", enabled=False, size=(104, 40),
                       on_click=self.clicked("Disabled"))
        ctx.row(second_row, size=(inner, 44), gap=10)
        ctx.label("b_count", text=f"{self.clicks} clicks, last: {self.last_button}", font_size=16,
                  color=self.p["muted"])

    def values(self, ctx, key, inner):
        muted = self.p["muted"]
        ctx.label("v_volume", text=f"Volume  {round(self.volume * 100)}%", font_size=16, color=muted)
        ctx.slider("v_slider", value=self.volume, on_change=self.set_volume, margin=(8, 4))
        ctx.label("v_download", text="Download follows the slider", font_size=16, color=muted)
        ctx.progress("v_progress", value=self.volume, size=(inner, 12))
        ctx.progress("v_progress2", value=1 - self.volume, size=(inner * 0.7, 12))

    def toggles_card(self, ctx, key, inner):
        t = self.toggles
        ctx.checkbox("t_email", checked=t["email"], text="Email notifications", font_size=16,
                     on_change=self.toggled("email"), size=(22, 22))
        ctx.checkbox("t_digest", checked=t["digest"], text="Weekly digest", font_size=16,
                     on_change=self.toggled("digest"), size=(22, 22))
        ctx.switcher("t_wifi", checked=t["wifi"], label="Wi-Fi", font_size=16,
                     on_change=self.toggled("wifi"), size=(46, 24))
        ctx.switcher("t_bluetooth", checked=t["bluetooth"], label="Bluetooth", font_size=16,
                     on_change=self.toggled("bluetooth"), size=(46, 24))
        ctx.switcher("t_airplane", checked=False, label="Airplane mode (disabled)", font_size=16,
                     enabled=False, opacity=0.5, size=(46, 24))

    def segments(self, ctx, key, inner):
        muted = self.p["muted"]
        ctx.segmented("s_period", items=PERIODS, selected=self.period, font_size=17,
                      on_change=self.set_period, size=(inner, 36))
        ctx.label("s_period_label", text=f"Showing one {PERIODS[self.period].lower()} of data",
                  font_size=16, color=muted)
        ctx.segmented("s_quality", items=("Low", "Medium", "High"), selected=self.quality, font_size=15,
                      on_change=self.set_quality, size=(inner * 0.8, 30))
        ctx.label("s_quality_label", text=f"Quality: {('low', 'medium', 'high')[self.quality]}",
                  font_size=16, color=muted)

    def inputs(self, ctx, key, inner):
        ctx.input("i_name", text=self.name, placeholder="Your name", font_size=17,
                  on_change=self.set_name, on_enter=self.greet)
        ctx.label("i_greeting", text=self.greeting, font_size=16, color=self.p["muted"])
        ctx.input("i_notes", text=self.notes, multiline=True, font_size=16, on_change=self.set_notes,
                  size=(inner, 84))

    def typography(self, ctx, key, inner):
        p = self.p

        def swatches():
            ctx.panel("p_fill", size=(28, 28), rounding=8, background=p["primary"])
            ctx.panel("p_border", size=(28, 28), rounding=8, border=(2, p["primary"]))
            ctx.panel("p_faded", size=(28, 28), rounding=14, background=p["primary"], opacity=0.4)
            ctx.label("p_bold", text="Bold heading", font_size=22, weight="bold", margin=(10, 0, 0, 0))
        ctx.row(swatches, size=(inner, 34), gap=8, align_items=CrossAxisAlignment.Center)
        ctx.label("p_mono", text="monospace: 0x1F  ok  [12:04:31]", font="monospace", font_size=15,
                  color=p["primary"])
        ctx.label("p_wrapped", text="A centred paragraph wraps inside its width, 中文也在字之间换行, "
                  "and stops after two lines with an ellipsis where the text goes on and on.", font_size=14, color=p["muted"],
                  wrap=True, max_lines=2, align="center", size=(inner, 0))
        ctx.label("p_select", text="Select me, then Ctrl+C: /var/log/kav-ryn.log", font_size=15,
                  selectable=True)

    def scrolling(self, ctx, key, inner):
        p = self.p

        def rows():
            for i in range(40):
                ctx.checkbox(f"sc_row{i}", checked=i in self.enabled_rows, text=f"Setting {i + 1}", font_size=15,
                             on_change=self.row_toggled(i), size=(20, 20), margin=(8, 0, 0, 0))
        ctx.scroll("sc_area", rows, size=(inner, self.card_h - 72), gap=8, padding=(0, 8), rounding=10,
                   background=p["background"], offset=self.settings_offset,
                   on_scroll=self.scrolled("settings_offset"))

    def long_list(self, ctx, key, inner):
        """Rows are panels that take clicks, each with its caption laid over it."""
        p = self.p

        def rows():
            for i in ctx.visible_range(LIST_ROW, LIST_ROWS):
                selected = i == self.selected_row
                ctx.panel(f"ll_row{i}", size=(inner - 12, LIST_ROW), rounding=6,
                          background=p["primary"] if selected else (0, 0, 0, 0),
                          on_click=lambda position, i=i: self.select_row(i))
                ctx.label(f"ll_text{i}", text=f"Row {i + 1:,} of {LIST_ROWS:,}", font_size=15,
                          color=(1, 1, 1) if selected else None, position=(10, 8 - LIST_ROW), size=(0, 0))
        jump, self.list_jump = self.list_jump, False
        ctx.scroll("ll_area", rows, size=(inner, self.card_h - 72), padding=(6, 6), rounding=10,
                   background=p["background"], offset=self.list_offset, animate=not jump,
                   on_scroll=self.scrolled("list_offset"))

    def images(self, ctx, key, inner):
        p = self.p
        side = min(self.card_h - 80, (inner - 24) / 3)

        def pictures():
            ctx.image("im_icon", "docs/icon.svg", size=(side, side))
            ctx.image("im_cover", self.picture, fit="cover", size=(side, side), rounding=side / 2)
            ctx.image("im_fill", self.picture, fit="fill", size=(side, side), rounding=12,
                      border=(2, p["primary"]), shadow=(14, 4, p["shadow"]))
        ctx.row(pictures, size=(inner, side + 8), gap=12, align_items=CrossAxisAlignment.Center)
        ctx.label("im_caption", text="SVG file · buffer (cover) · buffer (fill)", font_size=14, color=p["muted"])


def gradient_picture(width, height):
    """An RGB picture made in Python: a height x width x 3 buffer of bytes (NumPy arrays work too)."""
    pixels = bytearray(width * height * 3)
    for y in range(height):
        for x in range(width):
            i = (y * width + x) * 3
            pixels[i:i + 3] = bytes((40 + 200 * x // width, 90 + 120 * y // height, 230 - 150 * x // width))
    return memoryview(pixels).cast("B", (height, width, 3))


PERIODS = ["Day", "Week", "Month", "Year"]
LIST_ROWS = 10_000
LIST_ROW = 28


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--screenshot", metavar="PATH", help="save a picture of the window and close it")
    parser.add_argument("--light", action="store_true", help="start with the light theme")
    args = parser.parse_args()

    gallery = Gallery()
    if args.light:
        gallery.set_theme(True)

    return run_example(AppConfig(title=TITLE, width=1180, height=900), gallery.compose, args.screenshot)


if __name__ == "__main__":
    sys.exit(main())
