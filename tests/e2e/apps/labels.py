"""A selectable label (Latin, CJK and a combining mark) and a plain one beside it."""

from _app import Sync, run

# Geometry shared with tests/e2e/test_e2e_labels.py (window coordinates).
SELECTABLE = "错误: 文件 cafe\u0301 /tmp/x"
SELECTABLE_AT = (50, 100)  # baseline start
FONT_SIZE = 24
WORD_X = 50 + 75            # inside "文件": two ideographs, a colon and a space come before it
END_X = 500                 # right of the text's end


class Labels:
    def __init__(self):
        self.sync = Sync()

    def compose(self, ctx, frame):
        ctx.label("selectable", text=SELECTABLE, selectable=True, font_size=FONT_SIZE, position=SELECTABLE_AT)
        self.sync.declare(ctx)


if __name__ == "__main__":
    run("e2e labels", Labels().compose)
