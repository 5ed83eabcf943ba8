"""The type stub (stubs/_reziz-stubs) against the module it describes."""

import ast
import importlib.util
from pathlib import Path

import _reziz as kav
import pytest

ROOT = Path(__file__).resolve().parents[2]
STUB = ROOT / "stubs" / "_reziz-stubs" / "__init__.pyi"
TREE = ast.parse(STUB.read_text(encoding="utf-8"))
CLASSES = {node.name: node for node in TREE.body if isinstance(node, ast.ClassDef)}
FUNCTIONS = {node.name: node for node in TREE.body if isinstance(node, ast.FunctionDef)}
# Submodules, re-exported by "from . import name as name".
SUBMODULES = {alias.asname for node in TREE.body if isinstance(node, ast.ImportFrom) and node.level == 1
              for alias in node.names if alias.asname}
COMPONENTS = ["panel", "label", "button", "input", "progress", "slider", "checkbox", "switcher", "segmented",
              "scroll", "image", "visible_range", "row", "column"]


def test_every_public_name_of_the_module_is_in_the_stub():
    public = {name for name in dir(kav) if not name.startswith("_")}
    declared = set(CLASSES) | set(FUNCTIONS) | SUBMODULES
    assert public <= declared, public - declared
    for name in declared:
        assert hasattr(kav, name), f"the stub declares {name}, the module has none"


def test_component_methods_are_generated_from_the_module():
    """scripts/update_stub.py writes them from the signature lines; a new widget or property needs a rerun."""
    location = importlib.util.spec_from_file_location("update_stub", ROOT / "scripts" / "update_stub.py")
    update_stub = importlib.util.module_from_spec(location)
    location.loader.exec_module(update_stub)
    text = STUB.read_text(encoding="utf-8")
    assert update_stub.updated(text, kav) == text, "stale stub: run scripts/update_stub.py"
    methods = {node.name for node in CLASSES["UIContext"].body if isinstance(node, ast.FunctionDef)}
    assert set(COMPONENTS) <= methods


@pytest.mark.parametrize("enum", ["Easing", "ButtonStyle", "FlexDirection", "MainAxisAlignment",
                                  "CrossAxisAlignment", "RenderLayer", "Anchor"])
def test_enum_members_and_values_match(enum):
    declared = {target.id: statement.value.value for statement in CLASSES[enum].body
                if isinstance(statement, ast.Assign) for target in statement.targets}
    assert declared == {name: member.value for name, member in getattr(kav, enum).__members__.items()}
