"""Cost of declaring widgets from Python, per widget call and per composition pass.

    PYTHONPATH=build/<dir> python3 bench/python_compose_bench.py [--passes N] [--rounds R]
    python3 bench/python_compose_bench.py --modules before=DIR after=DIR   # several builds, one run

Two interfaces are declared by a compose function inside a real run_app window:

  grid     1000 labels and panels in nested rows and columns, 6-7 keywords each
  gallery  100 mixed interactive widgets (buttons, sliders, switches, checkboxes,
           progress bars, segmented controls, inputs) with their callbacks

Each one runs in an application of its own (a child process of this script) on the
current display, or on a private Xvfb when DISPLAY is unset. Its compose function
times the declarations with perf_counter_ns, then switches the theme (light <-> dark),
which asks the loop for another pass: passes keep coming without any input. After the
wanted number of passes it stops switching, reports, and the parent closes the window
with a real Escape key press (xdotool).

Splitting a widget call into argument dispatch and the framework's own work: in the
same compose call, the same declaration code runs twice more, against

  bare-noop     the same methods as C functions taking fast-call keywords that return
                at once (row/column call their content): what the interpreter spends
                building the call (attribute lookup, the values' expressions, the
                argument vector)
  python-noop   the same in Python with **kw (shown for reference: it also builds
                a keyword dict and a frame)
  pybind-noop   a pybind11 class compiled here, with the same method names and the same
                keyword signatures (all py::object defaulting to None, the id as
                std::string, row/column calling their content) whose bodies do nothing;
                the cost is the interpreter's part plus pybind11's overload dispatch
                and argument conversion
  fast-noop     the same methods as METH_FASTCALL | METH_KEYWORDS functions compiled
                here that match the keywords by interned name and convert every value
                as the extension's fast entry does (numbers, pairs, colours, strings,
                callables, enumeration members), then do nothing

The dispatch baseline of a module is the no-op built the way its UIContext methods
are: fast-noop when they are method descriptors (the fast keyword entry),
pybind-noop otherwise. "framework's own" = real - that baseline (acquire the node,
store the values, the builder, finalizeBuild). The layout, commit and drawing happen after compose returns
and are not in these figures (bench_context_bench measures the C++ build of 1000 nodes).

Each child repeats the whole measurement; the figures are medians over passes, and
the script prints the median of the children's medians.
"""

from __future__ import annotations

import argparse
import hashlib
import importlib.machinery
import importlib.util
import os
import shutil
import statistics
import subprocess
import sys
import sysconfig
import tempfile
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
WINDOW = (1200, 900)

# ---------------------------------------------------------------- no-op baseline

_COMMON = ("position", "size", "background", "rounding", "border", "shadow", "opacity", "visible", "enabled",
           "flex", "margin", "anchor", "z_index", "layer", "blur")
_OWN = {
    "panel": (),
    "label": ("text", "font_size", "color"),
    "button": ("text", "font_size", "style", "icon", "text_color", "on_click"),
    "input": ("text", "placeholder", "font_size", "multiline", "on_change", "on_enter"),
    "progress": ("value",),
    "slider": ("value", "on_change"),
    "checkbox": ("checked", "text", "font_size", "on_change"),
    "switcher": ("checked", "label", "font_size", "on_change"),
    "segmented": ("items", "selected", "font_size", "on_change"),
}
_LAYOUT = ("position", "size", "flex", "margin", "gap", "padding", "justify_content", "align_items")


def _noop_source():
    """A pybind11 module with UIContext's method signatures and empty bodies."""
    lines = ["#include <pybind11/pybind11.h>", "#include <string>", "namespace py = pybind11;",
             "namespace { struct Noop {}; }", "PYBIND11_MODULE(_noop_context, m) {",
             "  py::class_<Noop> cls(m, \"Noop\");", "  cls.def(py::init<>());"]
    for name, own in _OWN.items():
        params = ", ".join(["Noop&", "const std::string&"] + ["const py::object&"] * (len(own) + len(_COMMON)))
        args = ", ".join(['py::arg("id")'] + [f'py::arg("{k}") = py::none()' for k in own + _COMMON])
        lines.append(f'  cls.def("{name}", []({params}) {{}}, {args});')
    for name in ("row", "column"):
        params = ", ".join(["Noop&", "const py::function& content"] + ["const py::object&"] * len(_LAYOUT))
        args = ", ".join(['py::arg("content")'] + [f'py::arg("{k}") = py::none()' for k in _LAYOUT])
        lines.append(f'  cls.def("{name}", []({params}) {{ content(); }}, {args});')
    lines.append("}")
    return "\n".join(lines) + "\n"


# How the fast no-op converts each keyword's value (what the extension does to it).
_KINDS = {"position": "pair", "size": "pair", "background": "color", "rounding": "float", "border": "tuple",
          "shadow": "tuple", "opacity": "float", "visible": "bool", "enabled": "bool", "flex": "float",
          "margin": "sides", "anchor": "enum", "z_index": "int", "layer": "enum", "blur": "float",
          "text": "str", "font_size": "float", "color": "color", "style": "enum", "icon": "str",
          "text_color": "color", "on_click": "callable", "placeholder": "str", "multiline": "bool",
          "on_change": "callable", "on_enter": "callable", "value": "float", "checked": "bool", "label": "str",
          "items": "strlist", "selected": "int", "gap": "float", "padding": "sides",
          "justify_content": "enum", "align_items": "enum"}
_KIND_CODES = {kind: code for code, kind in enumerate(
    ["float", "pair", "color", "tuple", "bool", "int", "str", "strlist", "callable", "enum", "sides"])}


def _fast_noop_source():
    """A C module with UIContext's methods as fast keyword entries that convert and do nothing."""
    lines = [r"""#define PY_SSIZE_T_CLEAN
#include <Python.h>
#include <string.h>
typedef struct { int count; const char* names[24]; int kinds[24]; PyObject* interned[24]; } Table;
static double as_float(PyObject* v) { return PyFloat_CheckExact(v) ? PyFloat_AS_DOUBLE(v) : PyFloat_AsDouble(v); }
static int convert(PyObject* v, int kind) {
  volatile double sink = 0;
  if (kind == 10) kind = PyTuple_Check(v) ? 3 : 0;  /* sides: one number or a tuple */
  switch (kind) {
  case 0: sink = as_float(v); break;
  case 1: case 2: case 3: {
    PyObject* t = PyTuple_Check(v) ? (Py_INCREF(v), v) : PySequence_Tuple(v);
    if (!t) return -1;
    for (Py_ssize_t i = 0; i < PyTuple_GET_SIZE(t); ++i) {
      PyObject* e = PyTuple_GET_ITEM(t, i);
      if (PyTuple_Check(e)) { for (Py_ssize_t j = 0; j < PyTuple_GET_SIZE(e); ++j) sink += as_float(PyTuple_GET_ITEM(e, j)); }
      else sink += as_float(e);
    }
    Py_DECREF(t); break; }
  case 4: sink = PyObject_IsTrue(v); break;
  case 5: sink = PyLong_AsLong(v); break;
  case 6: { Py_ssize_t n; const char* s = PyUnicode_AsUTF8AndSize(v, &n); sink = s ? s[0] : 0; break; }
  case 7: { PyObject* it = PyObject_GetIter(v); PyObject* e;
    if (!it) return -1;
    while ((e = PyIter_Next(it))) { Py_ssize_t n; PyUnicode_AsUTF8AndSize(e, &n); Py_DECREF(e); }
    Py_DECREF(it); break; }
  case 8: Py_INCREF(v); sink = PyCallable_Check(v); Py_DECREF(v); break;
  case 9: { PyObject* value = PyObject_GetAttrString(v, "value"); if (!value) return -1; sink = PyLong_AsLong(value); Py_DECREF(value); break; }
  }
  (void)sink;
  return PyErr_Occurred() ? -1 : 0;
}
static PyObject* bare(PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames, int content) {
  PyObject* first = nargs ? args[0] : (kwnames && PyTuple_GET_SIZE(kwnames) ? args[0] : NULL);
  if (content && first) { PyObject* r = PyObject_CallNoArgs(first); if (!r) return NULL; Py_DECREF(r); }
  Py_RETURN_NONE;
}
static PyObject* call(Table* t, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames, int content) {
  PyObject* slots[24] = {0};
  for (Py_ssize_t i = 0; i < nargs; ++i) slots[i] = args[i];
  Py_ssize_t nk = kwnames ? PyTuple_GET_SIZE(kwnames) : 0;
  for (Py_ssize_t k = 0; k < nk; ++k) {
    PyObject* key = PyTuple_GET_ITEM(kwnames, k); int found = -1;
    for (int i = 0; i < t->count; ++i) if (t->interned[i] == key) { found = i; break; }
    if (found < 0) { PyErr_SetString(PyExc_TypeError, "unexpected keyword"); return NULL; }
    slots[found] = args[nargs + k];
  }
  if (!content && slots[0]) { Py_ssize_t n; if (!PyUnicode_AsUTF8AndSize(slots[0], &n)) return NULL; }
  for (int i = 1; i < t->count; ++i)
    if (slots[i] && slots[i] != Py_None && convert(slots[i], t->kinds[i]) < 0) return NULL;
  if (content) { PyObject* r = PyObject_CallNoArgs(slots[0]); if (!r) return NULL; Py_DECREF(r); }
  Py_RETURN_NONE;
}
"""]
    methods = {name: ("id",) + own + _COMMON for name, own in _OWN.items()}
    methods.update({name: ("content",) + _LAYOUT for name in ("row", "column")})
    defs, bare_defs = [], []
    for name, keywords in methods.items():
        names = ", ".join(f'"{k}"' for k in keywords)
        kinds = ", ".join(str(_KIND_CODES.get(_KINDS.get(k, "float"), 0)) for k in keywords)
        content = 1 if name in ("row", "column") else 0
        lines.append(f"static Table t_{name} = {{{len(keywords)}, {{{names}}}, {{{kinds}}}, {{0}}}};")
        lines.append(f"static PyObject* m_{name}(PyObject* self, PyObject* const* a, Py_ssize_t n, PyObject* kw) "
                     f"{{ return call(&t_{name}, a, n, kw, {content}); }}")
        lines.append(f"static PyObject* b_{name}(PyObject* self, PyObject* const* a, Py_ssize_t n, PyObject* kw) "
                     f"{{ return bare(a, n, kw, {content}); }}")
        defs.append(f'  {{"{name}", (PyCFunction)(void(*)(void))m_{name}, METH_FASTCALL | METH_KEYWORDS, NULL}},')
        bare_defs.append(f'  {{"{name}", (PyCFunction)(void(*)(void))b_{name}, METH_FASTCALL | METH_KEYWORDS, NULL}},')
    lines.append("static PyMethodDef methods[] = {\n" + "\n".join(defs) + "\n  {NULL, NULL, 0, NULL}};")
    lines.append("static PyTypeObject NoopType = {PyVarObject_HEAD_INIT(NULL, 0) \"_fast_noop.Noop\"};")
    lines.append("static PyMethodDef bare_methods[] = {\n" + "\n".join(bare_defs) + "\n  {NULL, NULL, 0, NULL}};")
    lines.append("static PyTypeObject BareType = {PyVarObject_HEAD_INIT(NULL, 0) \"_fast_noop.Bare\"};")
    lines.append("static struct PyModuleDef module = {PyModuleDef_HEAD_INIT, \"_fast_noop\", NULL, -1, NULL};")
    init = ["PyMODINIT_FUNC PyInit__fast_noop(void) {",
            "  NoopType.tp_basicsize = sizeof(PyObject); NoopType.tp_flags = Py_TPFLAGS_DEFAULT;",
            "  NoopType.tp_new = PyType_GenericNew; NoopType.tp_methods = methods;",
            "  if (PyType_Ready(&NoopType) < 0) return NULL;",
            "  BareType.tp_basicsize = sizeof(PyObject); BareType.tp_flags = Py_TPFLAGS_DEFAULT;",
            "  BareType.tp_new = PyType_GenericNew; BareType.tp_methods = bare_methods;",
            "  if (PyType_Ready(&BareType) < 0) return NULL;"]
    for name in methods:
        init.append(f"  for (int i = 0; i < t_{name}.count; ++i) "
                    f"t_{name}.interned[i] = PyUnicode_InternFromString(t_{name}.names[i]);")
    init += ["  PyObject* m = PyModule_Create(&module); if (!m) return NULL;",
             "  Py_INCREF(&NoopType); PyModule_AddObject(m, \"Noop\", (PyObject*)&NoopType);",
             "  Py_INCREF(&BareType); PyModule_AddObject(m, \"Bare\", (PyObject*)&BareType);",
             "  return m;", "}"]
    return "\n".join(lines + init) + "\n"


def _compile(name, source, language):
    """Compiles an extension `name` from `source` (once per source and interpreter); returns its path."""
    import pybind11
    suffix = importlib.machinery.EXTENSION_SUFFIXES[0]
    key = hashlib.sha1((source + sys.version + pybind11.__version__).encode()).hexdigest()[:12]
    out_dir = Path(tempfile.gettempdir()) / f"kavryn_{name}_{key}"
    target = out_dir / f"{name}{suffix}"
    if target.exists():
        return target
    out_dir.mkdir(parents=True, exist_ok=True)
    source_path = out_dir / f"{name}.{'cpp' if language == 'c++' else 'c'}"
    source_path.write_text(source)
    if language == "c":
        compiler = os.environ.get("CC") or shutil.which("cc") or "gcc"
        command = [compiler, "-O3", "-DNDEBUG", "-shared", "-fPIC", "-fvisibility=hidden",
                   f"-I{sysconfig.get_paths()['include']}", str(source_path), "-o", str(target)]
        subprocess.run(command, check=True)
        return target
    compiler = os.environ.get("CXX") or shutil.which("c++") or "g++"
    # The same optimisation the extension gets in a Release build.
    command = [compiler, "-O3", "-DNDEBUG", "-std=c++17", "-shared", "-fPIC", "-fvisibility=hidden",
               f"-I{pybind11.get_include()}", f"-I{sysconfig.get_paths()['include']}",
               str(source_path), "-o", str(target)]
    subprocess.run(command, check=True)
    return target


def build_noop_modules():
    """The two dispatch baselines: (pybind11 no-op path, fast-entry no-op path)."""
    return _compile("_noop_context", _noop_source(), "c++"), _compile("_fast_noop", _fast_noop_source(), "c")


def load_noop(path, name="_noop_context"):
    found = importlib.util.spec_from_file_location(name, path)
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    return module


class PythonNoop:
    """Same method names and keywords as UIContext, implemented in Python, doing nothing."""

    def panel(self, id, **kw): pass
    def label(self, id, **kw): pass
    def button(self, id, **kw): pass
    def input(self, id, **kw): pass
    def progress(self, id, **kw): pass
    def slider(self, id, **kw): pass
    def checkbox(self, id, **kw): pass
    def switcher(self, id, **kw): pass
    def segmented(self, id, **kw): pass

    def row(self, content, **kw):
        content()

    def column(self, content, **kw):
        content()


# ---------------------------------------------------------------- the two interfaces

class Grid:
    """1000 labels and panels: a column of 20 rows, each of 5 columns of 2 rows of 5 widgets."""

    ROWS, COLUMNS, CELLS = 20, 5, 10
    widgets = ROWS * COLUMNS * CELLS
    layouts = 1 + ROWS + ROWS * COLUMNS * 3

    def __init__(self):
        self.ids = [[[f"w{r}_{c}_{k}" for k in range(self.CELLS)] for c in range(self.COLUMNS)]
                    for r in range(self.ROWS)]
        self.texts = [[[f"{r}.{c}.{k}" for k in range(self.CELLS)] for c in range(self.COLUMNS)]
                      for r in range(self.ROWS)]

    def declare(self, ctx):
        ids, texts = self.ids, self.texts
        text_colour = (0.9, 0.9, 0.95)
        panel_colour = (0.2, 0.22, 0.3, 1.0)
        label_background = (0.12, 0.12, 0.15)

        def rows():
            for r in range(self.ROWS):
                def columns(r=r):
                    for c in range(self.COLUMNS):
                        def halves(c=c):
                            cell_ids, cell_texts = ids[r][c], texts[r][c]
                            for half in (0, 5):
                                def cells(half=half):
                                    for k in range(half, half + 5, 2):
                                        ctx.label(cell_ids[k], text=cell_texts[k], font_size=11,
                                                  color=text_colour, size=(44, 18), background=label_background,
                                                  rounding=2, margin=(1, 0))
                                        if k + 1 < half + 5:
                                            ctx.panel(cell_ids[k + 1], size=(44, 18), background=panel_colour,
                                                      rounding=3, margin=(1, 0), flex=1, opacity=0.9)
                                ctx.row(cells, size=(226, 19), gap=1)
                        ctx.column(halves, size=(230, 40), gap=1, padding=1)
                ctx.row(columns, size=(1190, 42), gap=4)
        ctx.column(rows, position=(4, 4), size=(1192, 880), gap=2)


class Gallery:
    """100 interactive widgets with callbacks, in a column of 10 rows of 10."""

    widgets = 100
    layouts = 11
    KINDS = ("button", "slider", "switcher", "checkbox", "progress", "segmented", "input")

    def __init__(self):
        self.values = [i / 100 for i in range(100)]
        self.flags = [bool(i % 2) for i in range(100)]
        self.texts = [f"text {i}" for i in range(100)]
        self.ids = [f"g{i}" for i in range(100)]
        self.captions = [f"Option {i}" for i in range(100)]
        self.items = ["One", "Two", "Three"]

    def clicked(self): pass
    def slid(self, value): pass
    def toggled(self, checked): pass
    def selected(self, index): pass
    def typed(self, text): pass
    def entered(self): pass

    def declare(self, ctx):
        kinds = self.KINDS

        def rows():
            for r in range(10):
                def cells(r=r):
                    for i in range(r * 10, r * 10 + 10):
                        kind = kinds[i % len(kinds)]
                        wid = self.ids[i]
                        if kind == "button":
                            ctx.button(wid, text=self.captions[i], on_click=self.clicked, size=(110, 36))
                        elif kind == "slider":
                            ctx.slider(wid, value=self.values[i], on_change=self.slid, size=(110, 20))
                        elif kind == "switcher":
                            ctx.switcher(wid, checked=self.flags[i], on_change=self.toggled, size=(46, 24))
                        elif kind == "checkbox":
                            ctx.checkbox(wid, checked=self.flags[i], text=self.captions[i],
                                         on_change=self.toggled, size=(22, 22))
                        elif kind == "progress":
                            ctx.progress(wid, value=self.values[i], size=(110, 10))
                        elif kind == "segmented":
                            ctx.segmented(wid, items=self.items, selected=i % 3, on_change=self.selected,
                                          size=(110, 32))
                        else:
                            ctx.input(wid, text=self.texts[i], placeholder="type", on_change=self.typed,
                                      on_enter=self.entered, size=(110, 32))
                ctx.row(cells, size=(1180, 60), gap=8)
        ctx.column(rows, position=(10, 10), size=(1180, 860), gap=20)


SCENARIOS = {"grid": Grid, "gallery": Gallery}


# ---------------------------------------------------------------- child: the measuring app

def run_child(scenario, passes, warmup, noop_path, fast_noop_path):
    import _reziz
    from _reziz import AppConfig, run_app, use_dark_theme, use_light_theme

    interface = SCENARIOS[scenario]()
    # The dispatch baseline built the way this module's methods are.
    fast_entry = type(_reziz.UIContext.__dict__["label"]).__name__ == "method_descriptor"
    baseline = load_noop(fast_noop_path, "_fast_noop").Noop() if fast_entry else load_noop(noop_path).Noop()
    python_noop = PythonNoop()
    bare_noop = load_noop(fast_noop_path, "_fast_noop").Bare()
    samples = {"real": [], "dispatch-noop": [], "bare-noop": [], "python-noop": []}
    state = {"calls": 0, "light": False, "reported": False}
    clock = time.perf_counter_ns

    def timed(ctx):
        start = clock()
        interface.declare(ctx)
        return clock() - start

    def compose(ctx, frame):
        state["calls"] += 1
        measuring = state["calls"] > warmup
        if len(samples["real"]) < passes:
            # The three variants in turn, in a rotating order, so that a busy moment
            # of the machine does not fall on one of them only.
            order = [("real", ctx), ("dispatch-noop", baseline), ("bare-noop", bare_noop),
                     ("python-noop", python_noop)]
            shift = state["calls"] % len(order)
            for name, target in order[shift:] + order[:shift]:
                elapsed = timed(target)
                if measuring:
                    samples[name].append(elapsed)
            state["light"] = not state["light"]
            (use_light_theme if state["light"] else use_dark_theme)()  # asks for the next pass
        else:
            interface.declare(ctx)
            if not state["reported"]:
                state["reported"] = True
                medians = {name: statistics.median(values) / 1000 for name, values in samples.items()}
                medians["fast"] = float(fast_entry)
                print("result", scenario, " ".join(f"{k}={v:.3f}" for k, v in medians.items()), flush=True)

    code = run_app(AppConfig(title=f"compose bench {scenario}", width=WINDOW[0], height=WINDOW[1]), compose)
    print(f"run_app returned {code}", flush=True)
    return code


# ---------------------------------------------------------------- parent: start, wait, close

def one_round(env, scenario, passes, warmup, noop_paths):
    title = f"compose bench {scenario}"
    child = subprocess.Popen([sys.executable, __file__, "--child", scenario, "--passes", str(passes),
                              "--warmup", str(warmup), "--noop", str(noop_paths[0]),
                              "--fast-noop", str(noop_paths[1])],
                             env=env, stdout=subprocess.PIPE, text=True)
    result = None
    for line in child.stdout:
        if line.startswith("result "):
            result = dict(part.split("=") for part in line.split()[2:])
            break
    if result is None:
        child.wait()
        raise RuntimeError(f"{scenario}: the app exited ({child.returncode}) without a result")
    window = subprocess.run(["xdotool", "search", "--name", f"^{title}$"], env=env, capture_output=True,
                            text=True).stdout.split()
    if window:
        subprocess.run(["xdotool", "windowfocus", "--sync", window[0]], env=env, check=False)
    subprocess.run(["xdotool", "key", "Escape"], env=env, check=True)
    rest = child.stdout.read()
    code = child.wait(timeout=60)
    if code != 0 or "run_app returned 0" not in rest:
        raise RuntimeError(f"{scenario}: the app ended with {code}: {rest!r}")
    return {name: float(value) for name, value in result.items()}


def report(scenario, rounds, label=""):
    cls = SCENARIOS[scenario]
    med = {name: statistics.median(r[name] for r in rounds) for name in rounds[0]}
    spread = {name: (min(r[name] for r in rounds), max(r[name] for r in rounds)) for name in rounds[0]}
    real, pybind, python = med["real"], med["dispatch-noop"], med["bare-noop"]
    entry = "fast keyword entry" if med["fast"] else "pybind11"
    n = cls.widgets
    print(f"\n{label}{scenario} ({entry}): {n} widget calls + {cls.layouts} row/column calls per pass, "
          f"median of {len(rounds)} apps (min..max of their medians)")
    for name in ("real", "dispatch-noop", "bare-noop", "python-noop"):
        lo, hi = spread[name]
        print(f"  {name:<12} {med[name]:10.1f} us/pass  {med[name] / n:7.3f} us/widget call"
              f"   ({lo:.1f}..{hi:.1f} us/pass)")
    print(f"  split per widget call: {real / n:.3f} us all included ="
          f" {python / n:.3f} interpreter (building the call)"
          f" + {(pybind - python) / n:.3f} {entry} dispatch/conversion"
          f" + {(real - pybind) / n:.3f} framework's own work")
    print(f"  dispatch share: {100 * pybind / real:.0f} %   framework share: {100 * (real - pybind) / real:.0f} %")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--passes", type=int, default=150, help="measured passes per app")
    parser.add_argument("--warmup", type=int, default=10, help="passes before measuring")
    parser.add_argument("--rounds", type=int, default=3, help="apps per interface")
    parser.add_argument("--only", choices=sorted(SCENARIOS), help="run one interface")
    parser.add_argument("--child", choices=sorted(SCENARIOS), help=argparse.SUPPRESS)
    parser.add_argument("--modules", nargs="+", metavar="LABEL=DIR",
                        help="builds of _reziz to compare in this run (each DIR goes first on PYTHONPATH)")
    parser.add_argument("--noop", help=argparse.SUPPRESS)
    parser.add_argument("--fast-noop", help=argparse.SUPPRESS)
    args = parser.parse_args()
    if args.child:
        sys.exit(run_child(args.child, args.passes, args.warmup, args.noop, args.fast_noop))

    for tool in ("xdotool",):
        if shutil.which(tool) is None:
            sys.exit(f"needs {tool}")
    noop_paths = build_noop_modules()
    env = dict(os.environ, PYTHONUNBUFFERED="1")
    builds = [entry.split("=", 1) for entry in args.modules] if args.modules else [("", None)]
    xvfb = None
    if not env.get("DISPLAY"):
        sys.path.insert(0, str(HERE.parent / "tests"))
        from xvfb import start_xvfb, stop_xvfb
        xvfb, env["DISPLAY"] = start_xvfb(1280, 1024)
    try:
        for scenario in ([args.only] if args.only else list(SCENARIOS)):
            # Builds alternate round by round, so a busy moment does not fall on one only.
            rounds = {label: [] for label, _ in builds}
            for _ in range(args.rounds):
                for label, directory in builds:
                    build_env = dict(env)
                    if directory:
                        build_env["PYTHONPATH"] = os.pathsep.join(filter(None, [directory, env.get("PYTHONPATH")]))
                    rounds[label].append(one_round(build_env, scenario, args.passes, args.warmup, noop_paths))
            for label, _ in builds:
                report(scenario, rounds[label], f"[{label}] " if label else "")
    finally:
        if xvfb is not None:
            stop_xvfb(xvfb)


if __name__ == "__main__":
    main()
