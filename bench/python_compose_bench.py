"""Cost of declaring widgets from Python, per widget call and per composition pass.

    PYTHONPATH=build/<dir> python3 bench/python_compose_bench.py [--passes N] [--rounds R]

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

  python-noop   a plain Python object whose methods take the same keywords and do
                nothing (what the interpreter spends building the call: attribute
                lookup, keyword packing, the values' expressions)
  pybind-noop   a pybind11 class compiled here, with the same method names and the same
                keyword signatures (all py::object defaulting to None, the id as
                std::string, row/column calling their content) whose bodies do nothing;
                the cost is the interpreter's part plus pybind11's overload dispatch
                and argument conversion

"framework's own" = real - pybind-noop (acquire the node, parse the values, the
builder, finalizeBuild). The layout, commit and drawing happen after compose returns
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


def build_noop_module():
    """Compiles the baseline module (once per source and interpreter) and returns its path."""
    import pybind11
    source = _noop_source()
    suffix = importlib.machinery.EXTENSION_SUFFIXES[0]
    key = hashlib.sha1((source + sys.version + pybind11.__version__).encode()).hexdigest()[:12]
    out_dir = Path(tempfile.gettempdir()) / f"kavryn_noop_{key}"
    target = out_dir / f"_noop_context{suffix}"
    if target.exists():
        return target
    out_dir.mkdir(parents=True, exist_ok=True)
    (out_dir / "noop.cpp").write_text(source)
    compiler = os.environ.get("CXX") or shutil.which("c++") or "g++"
    # The same optimisation the extension gets in a Release build.
    command = [compiler, "-O3", "-DNDEBUG", "-std=c++17", "-shared", "-fPIC", "-fvisibility=hidden",
               f"-I{pybind11.get_include()}", f"-I{sysconfig.get_paths()['include']}",
               str(out_dir / "noop.cpp"), "-o", str(target)]
    subprocess.run(command, check=True)
    return target


def load_noop(path):
    found = importlib.util.spec_from_file_location("_noop_context", path)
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

def run_child(scenario, passes, warmup, noop_path):
    from _reziz import AppConfig, run_app, use_dark_theme, use_light_theme

    interface = SCENARIOS[scenario]()
    pybind_noop = load_noop(noop_path).Noop()
    python_noop = PythonNoop()
    samples = {"real": [], "pybind-noop": [], "python-noop": []}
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
            order = [("real", ctx), ("pybind-noop", pybind_noop), ("python-noop", python_noop)]
            shift = state["calls"] % 3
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
                print("result", scenario, " ".join(f"{k}={v:.3f}" for k, v in medians.items()), flush=True)

    code = run_app(AppConfig(title=f"compose bench {scenario}", width=WINDOW[0], height=WINDOW[1]), compose)
    print(f"run_app returned {code}", flush=True)
    return code


# ---------------------------------------------------------------- parent: start, wait, close

def one_round(env, scenario, passes, warmup, noop_path):
    title = f"compose bench {scenario}"
    child = subprocess.Popen([sys.executable, __file__, "--child", scenario, "--passes", str(passes),
                              "--warmup", str(warmup), "--noop", str(noop_path)],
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


def report(scenario, rounds):
    cls = SCENARIOS[scenario]
    med = {name: statistics.median(r[name] for r in rounds) for name in rounds[0]}
    spread = {name: (min(r[name] for r in rounds), max(r[name] for r in rounds)) for name in rounds[0]}
    real, pybind, python = med["real"], med["pybind-noop"], med["python-noop"]
    n = cls.widgets
    print(f"\n{scenario}: {n} widget calls + {cls.layouts} row/column calls per pass, "
          f"median of {len(rounds)} apps (min..max of their medians)")
    for name in ("real", "pybind-noop", "python-noop"):
        lo, hi = spread[name]
        print(f"  {name:<12} {med[name]:10.1f} us/pass  {med[name] / n:7.3f} us/widget call"
              f"   ({lo:.1f}..{hi:.1f} us/pass)")
    print(f"  split per widget call: {real / n:.3f} us all included ="
          f" {python / n:.3f} interpreter (building the call)"
          f" + {(pybind - python) / n:.3f} pybind11 dispatch/conversion"
          f" + {(real - pybind) / n:.3f} framework's own work")
    print(f"  dispatch share: {100 * pybind / real:.0f} %   framework share: {100 * (real - pybind) / real:.0f} %")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--passes", type=int, default=150, help="measured passes per app")
    parser.add_argument("--warmup", type=int, default=10, help="passes before measuring")
    parser.add_argument("--rounds", type=int, default=3, help="apps per interface")
    parser.add_argument("--only", choices=sorted(SCENARIOS), help="run one interface")
    parser.add_argument("--child", choices=sorted(SCENARIOS), help=argparse.SUPPRESS)
    parser.add_argument("--noop", help=argparse.SUPPRESS)
    args = parser.parse_args()
    if args.child:
        sys.exit(run_child(args.child, args.passes, args.warmup, args.noop))

    for tool in ("xdotool",):
        if shutil.which(tool) is None:
            sys.exit(f"needs {tool}")
    noop_path = build_noop_module()
    env = dict(os.environ, PYTHONUNBUFFERED="1")
    xvfb = None
    if not env.get("DISPLAY"):
        sys.path.insert(0, str(HERE.parent / "tests"))
        from xvfb import start_xvfb, stop_xvfb
        xvfb, env["DISPLAY"] = start_xvfb(1280, 1024)
    try:
        for scenario in ([args.only] if args.only else list(SCENARIOS)):
            rounds = [one_round(env, scenario, args.passes, args.warmup, noop_path) for _ in range(args.rounds)]
            report(scenario, rounds)
    finally:
        if xvfb is not None:
            stop_xvfb(xvfb)


if __name__ == "__main__":
    main()
