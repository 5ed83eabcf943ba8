"""Deliberate misuses of the _reziz API that the type stub must let mypy find.

Never run: scripts/check_types.py type-checks it and expects an error on
exactly the lines marked `# error`.
"""

import _reziz as kav


def compose(ctx: kav.UIContext, frame: kav.RectFrame) -> None:
    ctx.label("a", font_size="big")  # error
    ctx.label("b", color=(1.0, 0.0))  # error
    ctx.label("c", colour=(1.0, 0.0, 0.0))  # error
    ctx.button("d", style=1)  # error
    ctx.button("e", on_click=42)  # error
    ctx.slider("f", on_change=lambda value, extra: None)  # error
    ctx.segmented("g", items=[1, 2])  # error
    ctx.panel("h", size=(10.0, 20.0, 30.0))  # error
    ctx.panel("i", anchor=kav.RenderLayer.Popup)  # error
    ctx.panel(5)  # error
    ctx.row(lambda: None, justify_content=kav.CrossAxisAlignment.Center)  # error
    ctx.input("j", on_change=lambda: None)  # error
    frame.width = "wide"  # error
    ctx.checkbox("k", checked=True, text="ok", on_change=lambda checked: None)
    ctx.panel("l", position=(1, 2), shadow=(4.0, 2.0, (0.0, 0.0, 0.0, 0.5)), margin=(1, 2, 3, 4))


kav.run_app(kav.AppConfig(title="x"), lambda ctx: None)  # error
kav.run_app(kav.AppConfig(width="wide"), compose)  # error
exit_code: str = kav.run_app(kav.AppConfig(), compose)  # error
kav.use_dark_theme((0.0, 0.0, 0.0))
