"""Fixtures of the Python API tests.

Most of the API is plain Python and is tested in-process. The UIContext
methods only exist inside a running application, so those tests write a small
scenario script (see scenario.py) and run it as a subprocess on an X display:
the one in $DISPLAY, or a private Xvfb started for the session.
"""

from __future__ import annotations

import json
import os
import shutil
import subprocess
import sys
import textwrap
from dataclasses import dataclass, field
from pathlib import Path

import pytest

from scenario import subprocess_env

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))
from xvfb import start_xvfb, stop_xvfb  # noqa: E402

HERE = Path(__file__).resolve().parent


def _module_dir():
    import _reziz

    return str(Path(_reziz.__file__).resolve().parent)


@pytest.fixture(scope="session")
def display():
    """An X display for the scenario subprocesses."""
    if os.environ.get("DISPLAY"):
        yield os.environ["DISPLAY"]
        return
    if shutil.which("Xvfb") is None:
        pytest.skip("no DISPLAY and no Xvfb to make one")
    try:
        server, address = start_xvfb()
    except RuntimeError as exc:
        pytest.skip(str(exc))
    yield address
    stop_xvfb(server)


@dataclass
class ScenarioResult:
    returncode: int
    stdout: str
    stderr: str
    results: dict = field(default_factory=dict)
    workdir: Path = None

    def image(self, name):
        """The window screenshot the driver took with ["grab", name] (a Pillow RGB image)."""
        from PIL import Image

        path = self.workdir / f"{name}.png"
        assert path.exists(), f"no screenshot {name!r}\n{self.describe()}"
        return Image.open(path).convert("RGB")

    def __getitem__(self, key):
        assert key in self.results, f"no result {key!r}\n{self.describe()}"
        return self.results[key]

    def describe(self):
        return (f"exit status {self.returncode}\nresults {json.dumps(self.results, ensure_ascii=False)}\n"
                f"--- stdout ---\n{self.stdout[-4000:]}\n--- stderr ---\n{self.stderr[-4000:]}")


def run_scenario(source, display, workdir, name, timeout=90, merge_output=False):
    """Runs the script ``source`` (dedented) as a subprocess on ``display``; returns a ScenarioResult."""
    if shutil.which("xdotool") is None:
        pytest.skip("the window scenarios need xdotool to close their window")
    workdir = Path(workdir)
    script = workdir / f"{name}.py"
    results_path = workdir / f"{name}.json"
    script.write_text(textwrap.dedent(source), encoding="utf-8")
    env = subprocess_env(display, results_path, extra_path=[str(HERE), _module_dir()])
    done = subprocess.run([sys.executable, str(script)], env=env, cwd=str(workdir), timeout=timeout,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT if merge_output else subprocess.PIPE)
    results = json.loads(results_path.read_text(encoding="utf-8")) if results_path.exists() else {}
    return ScenarioResult(done.returncode, done.stdout.decode("utf-8", "replace"),
                          (done.stderr or b"").decode("utf-8", "replace"), results, workdir)


@pytest.fixture
def scenario(display, tmp_path):
    """``scenario(source, merge_output=False)`` runs a window scenario (see scenario.py).

    ``merge_output=True`` sends stderr into stdout (both unbuffered), to check their order.
    """
    counter = [0]

    def run(source, timeout=90, merge_output=False):
        counter[0] += 1
        return run_scenario(source, display, tmp_path, f"scenario_{counter[0]}", timeout, merge_output)

    return run


@pytest.fixture(scope="module")
def module_scenario(display, tmp_path_factory):
    """Like ``scenario`` but for module-scoped fixtures that run one scenario for many tests."""
    def run(source, timeout=90, merge_output=False):
        return run_scenario(source, display, tmp_path_factory.mktemp("scenario"), "module_app", timeout,
                            merge_output)

    return run
