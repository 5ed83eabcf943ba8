"""A counter: buttons in a row inside a column, a label and a progress bar.

    python examples/counter.py [--screenshot PATH]
"""

import sys

from _reziz import AppConfig, ButtonStyle, RectFrame, UIContext
from screenshot import run_example, screenshot_argument

state = {"count": 0}


def add(step):
    def on_click():
        state["count"] += step
    return on_click


def compose(ctx: UIContext, frame: RectFrame) -> None:
    def content():
        ctx.label("title", text="Counter", font_size=28)

        def buttons():
            ctx.button("minus", text="-1", on_click=add(-1))
            ctx.button("plus", text="+1", style=ButtonStyle.Primary, on_click=add(+1))
        ctx.row(buttons, gap=12, size=(252, 40))

        ctx.label("value", text=f"count = {state['count']}")
        ctx.progress("bar", value=min(state["count"], 10) / 10, size=(252, 10))

    ctx.column(content, position=(40, 40), size=(300, 220), gap=16)


if __name__ == "__main__":
    sys.exit(run_example(AppConfig(title="Counter", width=380, height=250), compose, screenshot_argument()))
