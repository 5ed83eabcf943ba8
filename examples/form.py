"""A sign-up form: controlled text inputs, a checkbox, a segmented choice and a
submit button that is enabled only when the form is complete.

    python examples/form.py [--screenshot PATH]
"""

import sys

from _reziz import AppConfig, ButtonStyle, MainAxisAlignment, RectFrame, UIContext
from screenshot import run_example, screenshot_argument

PLANS = ["Free", "Pro", "Team"]


class Form:
    def __init__(self):
        self.name = ""
        self.email = ""
        self.plan = 0
        self.accepted = False
        self.message = "Fill in the form; Enter in a field submits it."

    def complete(self):
        return bool(self.name.strip()) and "@" in self.email and self.accepted

    def setter(self, field):
        def on_change(value):
            setattr(self, field, value)
        return on_change

    def submit(self):
        if self.complete():
            self.message = f"Welcome, {self.name.strip()}: {PLANS[self.plan]} plan for {self.email}."
        else:
            self.message = "Please give a name, an e-mail address and accept the terms."
        print(self.message, flush=True)

    def compose(self, ctx: UIContext, frame: RectFrame) -> None:
        def content():
            ctx.label("heading", text="Create an account", font_size=26)
            ctx.input("name", text=self.name, placeholder="Name", on_change=self.setter("name"),
                      on_enter=self.submit)
            ctx.input("email", text=self.email, placeholder="E-mail", on_change=self.setter("email"),
                      on_enter=self.submit)
            ctx.segmented("plan", items=PLANS, selected=self.plan, on_change=self.setter("plan"))
            ctx.checkbox("terms", checked=self.accepted, text="I accept the terms", font_size=16,
                         on_change=self.setter("accepted"), size=(22, 22))

            def actions():
                ctx.button("submit", text="Sign up", style=ButtonStyle.Primary, enabled=self.complete(),
                           opacity=1.0 if self.complete() else 0.5, on_click=self.submit)
            ctx.row(actions, size=(frame.width - 80, 40), justify_content=MainAxisAlignment.End)
            ctx.label("message", text=self.message, font_size=15)

        ctx.column(content, position=(40, 32), size=(frame.width - 80, frame.height - 64), gap=14)


if __name__ == "__main__":
    config = AppConfig(title="Sign-up form", width=480, height=360)
    sys.exit(run_example(config, Form().compose, screenshot_argument()))
