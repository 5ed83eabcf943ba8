"""The type stub (stubs/_reziz-stubs) against the module it describes."""

import ast
from pathlib import Path

import _reziz as kav
import pytest

STUB = Path(__file__).resolve().parents[2] / "stubs" / "_reziz-stubs" / "__init__.pyi"
TREE = ast.parse(STUB.read_text(encoding="utf-8"))
CLASSES = {node.name: node for node in TREE.body if isinstance(node, ast.ClassDef)}
FUNCTIONS = {node.name: node for node in TREE.body if isinstance(node, ast.FunctionDef)}
COMPONENTS = ["panel", "label", "button", "input", "progress", "slider", "checkbox", "switcher", "segmented"]


def stub_parameters(function):
    return [argument.arg for argument in function.args.args]


def test_every_public_name_of_the_module_is_in_the_stub():
    public = {name for name in dir(kav) if not name.startswith("_")}
    assert public <= set(CLASSES) | set(FUNCTIONS), public - set(CLASSES) - set(FUNCTIONS)
    for name in set(CLASSES) | set(FUNCTIONS):
        assert hasattr(kav, name), f"the stub declares {name}, the module has none"


@pytest.mark.parametrize("method", COMPONENTS)
def test_component_keywords_match_the_signature_line(method):
    first = getattr(kav.UIContext, method).__doc__.splitlines()[0]
    inner = first[first.index("(") + 1:first.rindex(")")]
    runtime = [part.split(":")[0].strip() for part in inner.split(", ")]
    methods = {node.name: node for node in CLASSES["UIContext"].body if isinstance(node, ast.FunctionDef)}
    assert stub_parameters(methods[method]) == runtime


@pytest.mark.parametrize("enum", ["Easing", "ButtonStyle", "FlexDirection", "MainAxisAlignment",
                                  "CrossAxisAlignment", "RenderLayer", "Anchor"])
def test_enum_members_and_values_match(enum):
    declared = {target.id: statement.value.value for statement in CLASSES[enum].body
                if isinstance(statement, ast.Assign) for target in statement.targets}
    assert declared == {name: member.value for name, member in getattr(kav, enum).__members__.items()}
