"""scripts/check_layers.py on small source trees: what it rejects and what it lets pass."""

import importlib.util
from pathlib import Path

import pytest

SCRIPT = Path(__file__).resolve().parents[2] / "scripts" / "check_layers.py"
location = importlib.util.spec_from_file_location("check_layers", SCRIPT)
check_layers = importlib.util.module_from_spec(location)
location.loader.exec_module(check_layers)

HOST = {"host/app.h": "void MakeWindowOpaque();\n",
        "host/app.cpp": '#include <GLFW/glfw3.h>\n#include "host/app.h"\nvoid MakeWindowOpaque() {\n}\n'}
RENDERER = {"renderer/draw.h": "void DrawBox(float width);\n",
            "renderer/draw.cpp": '#include "renderer/draw.h"\nvoid DrawBox(float width) {\n}\n'}


@pytest.mark.parametrize("extra, offence", [
    ({"widgets/button.cpp": '#include "host/app.h"\n'}, "includes host/app.h, which is above widgets"),
    ({"context/node.cpp": '#include "widgets/button.h"\n'}, "includes widgets/button.h, which is above context"),
    # A widget whose file name starts like the node base's is still a widget.
    ({"widgets/node_editor.cpp": '#include "host/app.h"\n'}, "includes host/app.h, which is above widgets"),
    ({"renderer/window.cpp": "#include <GLFW/glfw3.h>\n"}, "includes GLFW outside src/host"),
    ({"widgets/button.cpp": "void MakeWindowOpaque();\nvoid Press() {\n    MakeWindowOpaque();\n}\n"},
     "declares MakeWindowOpaque, which only host (above widgets) defines"),
    ({"bindings/app.cpp": "#include <GLFW/glfw3.h>\n"}, "includes GLFW outside src/host"),
    # Allowed: downward includes and declarations, the node base from the context,
    # and a function of a lower library declared again.
    ({"widgets/button.cpp": '#include "renderer/draw.h"\n'}, None),
    ({"context/dispatch.cpp": '#include "context/node.h"\n'}, None),
    ({"widgets/label.cpp": "void DrawBox(float width);\n"}, None),
])
def test_offences_are_named_and_a_clean_tree_passes(tmp_path, extra, offence):
    for name, text in {**HOST, **RENDERER, **extra}.items():
        path = tmp_path / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)
    found = list(check_layers.violations(tmp_path))
    if offence is None:
        assert found == []
    else:
        assert len(found) == 1 and offence in found[0], found


def test_the_project_tree_is_clean():
    assert list(check_layers.violations(SCRIPT.parents[1] / "src")) == []
