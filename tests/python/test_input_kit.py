"""The input's declared text in the testing kit: bytes that are not valid
UTF-8 are refused with ValueError where they are declared, valid bytes are
taken, and every edit reaches on_change as a str."""

from __future__ import annotations

import pytest

from _reziz import AppConfig, testing

CONFIG = AppConfig(title="input", width=300, height=100)


class Field:
    def __init__(self, declared):
        self.declared = declared
        self.errors = []
        self.changes = []

    def compose(self, ctx, frame):
        text = self.changes[-1] if self.changes else self.declared
        try:
            ctx.input("name", text=text, position=(20, 20), size=(260, 36), on_change=self.changes.append)
        except ValueError as error:
            self.errors.append(str(error))
            ctx.input("name", text="", position=(20, 20), size=(260, 36), on_change=self.changes.append)


@pytest.mark.parametrize("declared", [
    b"\n\x94",                 # a stray continuation byte
    b"caf\xc3",                # a sequence cut short
    b"\xc0\xaf",               # an overlong encoding
    b"\xed\xa0\x80",           # a surrogate
    b"\xf4\x90\x80\x80",       # beyond U+10FFFF
    bytearray(b"ok\xff"),
])
def test_declared_text_that_is_not_utf8_is_refused_and_typing_still_reports_str(declared):
    field = Field(declared)
    with testing.App(CONFIG, field.compose) as app:
        assert field.errors and "UTF-8" in field.errors[0], field.errors
        app.click_on("name")
        app.type("é")
        assert field.changes == ["é"]


def test_valid_utf8_bytes_are_taken_and_edits_report_str():
    field = Field("café".encode())
    with testing.App(CONFIG, field.compose) as app:
        assert field.errors == []
        app.click_on("name")
        app.press("end")
        app.type("!")
        assert field.changes == ["café!"]
