"""The frame loop seen from Python: worker threads, call_soon_threadsafe, call_later,
stop_app, Ctrl+C, window sizes out of range and a display that goes away.

Everything that needs a running application runs as a subprocess on an X display,
since run_app blocks and some cases end the process."""

from __future__ import annotations

import json
import os
import signal
import subprocess
import sys
import textwrap
import time
from pathlib import Path

import pytest

import _reziz as kav

from scenario import subprocess_env

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent))
from xvfb import start_xvfb, stop_xvfb  # noqa: E402

TIMEOUT = 60  # seconds; generous for a software-rendered GL on a busy machine

# Shared by the app scripts: a tiny window, one label, results as a JSON line.
PRELUDE = """
import json, os, sys, threading, time
import _reziz as kav
CONFIG = kav.AppConfig(title=os.environ["KAV_SCENARIO_TITLE"], width=320, height=200)
def report(**values):
    print("RESULT " + json.dumps(values), flush=True)
"""


def _module_dir():
    return str(Path(kav.__file__).resolve().parent)


def _write(tmp_path, source):
    script = tmp_path / f"app_{time.monotonic_ns()}.py"
    script.write_text(PRELUDE + textwrap.dedent(source), encoding="utf-8")
    return script


def start_app(source, display, tmp_path):
    """Starts an app script (PRELUDE + ``source``) as a subprocess; stdout and stderr merged."""
    env = subprocess_env(display, extra_path=[str(HERE), _module_dir()])
    return subprocess.Popen([sys.executable, str(_write(tmp_path, source))], env=env, cwd=str(tmp_path),
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)


def run_app_script(source, display, tmp_path):
    """Runs an app script to its end; returns (exit status, output, the RESULT values merged)."""
    process = start_app(source, display, tmp_path)
    output = finish(process, [], "the app did not end")
    return process.returncode, output, results(output)


def finish(process, lines, failure):
    """Everything the app printed: `lines` already read, then the rest until it ends (`failure` if it does not)."""
    try:
        rest, _ = process.communicate(timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        process.kill()
        pytest.fail(f"{failure}\n" + "".join(lines) + process.communicate()[0])
    return "".join(lines) + rest


def results(output):
    merged = {}
    for line in output.splitlines():
        if line.startswith("RESULT "):
            merged.update(json.loads(line[len("RESULT "):]))
    return merged


def wait_for_line(process, prefix):
    """Reads the app's output until a line starting with ``prefix``; returns the lines read."""
    lines = []
    deadline = time.monotonic() + TIMEOUT
    while time.monotonic() < deadline:
        line = process.stdout.readline()
        if not line:
            break
        lines.append(line)
        if line.startswith(prefix):
            return lines
    process.kill()
    pytest.fail(f"no line {prefix!r} from the app\n{''.join(lines)}")


# ---- without a running application ---------------------------------------------
@pytest.mark.parametrize("call", [
    lambda: kav.call_soon_threadsafe(lambda: None),
    lambda: kav.call_later(0.1, lambda: None),
    lambda: kav.stop_app(),
    lambda: kav.stop_app(3),
])
def test_loop_functions_need_a_running_app(call):
    with pytest.raises(RuntimeError, match="没有正在运行的应用"):
        call()


def test_bad_arguments_are_refused_before_anything_is_queued():
    with pytest.raises(TypeError):
        kav.call_soon_threadsafe(5)
    with pytest.raises(TypeError):
        kav.call_later(0.1, "not callable")
    for seconds in (float("nan"), float("inf")):
        with pytest.raises(ValueError):
            kav.call_later(seconds, lambda: None)


@pytest.mark.parametrize("name", ["call_soon_threadsafe", "call_later", "stop_app"])
def test_loop_functions_have_docstrings(name):
    doc = getattr(kav, name).__doc__
    assert "RuntimeError" in doc and "线程" in doc


# ---- threads and scheduled callbacks ---------------------------------------------
def test_worker_thread_runs_while_the_window_is_idle(display, tmp_path):
    code, output, found = run_app_script("""
        ticks = []
        composed = []
        def worker():
            while True:
                ticks.append(time.monotonic())
                time.sleep(0.01)
        def watcher():
            time.sleep(1.0)                # the window is idle by now
            start = len(ticks)
            time.sleep(1.0)
            report(worker_ticks=len(ticks) - start, compositions=len(composed))
            kav.stop_app(0)
        def compose(ctx, frame):
            composed.append(1)
            ctx.label("l", text="idle")
        threading.Thread(target=worker, daemon=True).start()
        threading.Thread(target=watcher, daemon=True).start()
        report(code=kav.run_app(CONFIG, compose))
    """, display, tmp_path)
    assert code == 0 and found.get("code") == 0, output
    # 100 iterations of 10 ms in a second at best; a frozen worker makes none.
    assert found["worker_ticks"] >= 50, output
    # Idle means idle: the worker's activity composes nothing.
    assert found["compositions"] <= 3, output


def test_callbacks_run_on_the_loop_thread_in_deadline_order(display, tmp_path):
    code, output, found = run_app_script("""
        loop_thread = threading.get_ident()
        events = []
        compositions = []
        def note(name):
            events.append((name, threading.get_ident() == loop_thread, len(compositions)))
        def worker():
            time.sleep(0.5)
            kav.call_later(0.30, lambda: note("late"))
            kav.call_later(0.10, lambda: note("early"))
            cancelled = kav.call_later(0.20, lambda: note("cancelled"))
            kav.call_later(0.20, lambda: note("middle"))
            cancelled.cancel()
            cancelled.cancel()             # twice is harmless
            kav.call_soon_threadsafe(lambda: note("soon"))
            kav.call_soon_threadsafe(lambda: 1 / 0)   # printed; the app goes on
            time.sleep(0.8)
            kav.call_soon_threadsafe(lambda: report(events=events, compositions=len(compositions)))
            kav.call_soon_threadsafe(lambda: kav.stop_app(0))
        def compose(ctx, frame):
            compositions.append(1)
            ctx.label("l", text="x")
        threading.Thread(target=worker, daemon=True).start()
        report(code=kav.run_app(CONFIG, compose))
    """, display, tmp_path)
    assert code == 0 and found.get("code") == 0, output
    events = found["events"]
    assert [name for name, _, _ in events] == ["soon", "early", "middle", "late"], output
    assert all(on_loop for _, on_loop, _ in events), output
    # Each callback is followed by a composition before the next one runs.
    seen = [count for _, _, count in events]
    assert seen == sorted(seen) and len(set(seen)) == len(seen), output
    assert "ZeroDivisionError" in output, output
    assert found["compositions"] >= 5, output


@pytest.mark.parametrize("where, code", [("thread", 3), ("compose", 4), ("callback", -7), ("timer", 0)])
def test_stop_app_closes_the_window_and_returns_its_code(display, tmp_path, where, code):
    exit_status, output, found = run_app_script(f"""
        where, code = {where!r}, {code}
        passes = []
        def compose(ctx, frame):
            passes.append(1)
            ctx.label("l", text=str(len(passes)))
            if where == "compose" and len(passes) == 2:
                kav.stop_app(code)
                kav.stop_app(99)               # the first request decides
        def later():
            kav.stop_app(code)
        if where == "thread":
            threading.Thread(target=lambda: (time.sleep(0.5), kav.stop_app(code)), daemon=True).start()
        elif where == "compose":
            threading.Thread(target=lambda: (time.sleep(0.5), kav.call_soon_threadsafe(lambda: None)),
                             daemon=True).start()
        elif where == "callback":
            threading.Thread(target=lambda: (time.sleep(0.5), kav.call_soon_threadsafe(later)),
                             daemon=True).start()
        else:
            threading.Thread(target=lambda: (time.sleep(0.3), kav.call_later(0.2, later)), daemon=True).start()
        result = kav.run_app(CONFIG, compose)
        try:
            kav.call_soon_threadsafe(lambda: None)
            still_running = True
        except RuntimeError:
            still_running = False
        report(result=result, passes=len(passes), still_running=still_running)
    """, display, tmp_path)
    assert exit_status == 0, output
    assert found["result"] == code, output
    assert found["still_running"] is False, output
    if where == "compose":
        assert found["passes"] == 2, output


# ---- Ctrl+C -------------------------------------------------------------------
CTRL_C_APP = """
import subprocess
busy = sys.argv[1] == "busy"
handler = sys.argv[2] == "handler"
loop_thread = threading.get_ident()
if handler:
    import signal
    def on_sigint(number, frame):
        report(handler_on_loop_thread=threading.get_ident() == loop_thread)
        kav.stop_app(5)
    signal.signal(signal.SIGINT, on_sigint)
started = []
def compose(ctx, frame):
    ctx.label("l", text="x")
    if not started:
        started.append(1)
        print("READY", flush=True)
    if busy:                              # composes again and again, 20 ms each
        kav.call_soon_threadsafe(lambda: None)
        end = time.monotonic() + 0.02
        while time.monotonic() < end:
            pass
try:
    code = kav.run_app(CONFIG, compose)
    report(code=code)
except KeyboardInterrupt:
    # The window is gone before the exception reaches Python.
    found = subprocess.run(["xdotool", "search", "--name", CONFIG.title], capture_output=True, text=True)
    report(interrupted=True, windows_left=found.stdout.split(), at=time.monotonic())
"""


@pytest.mark.parametrize("busy", ["idle", "busy"])
def test_ctrl_c_raises_keyboard_interrupt_out_of_run_app(display, tmp_path, busy):
    if subprocess.run(["sh", "-c", "command -v xdotool"], capture_output=True).returncode != 0:
        pytest.skip("needs xdotool to look for the window")
    env = subprocess_env(display, extra_path=[str(HERE), _module_dir()])
    script = _write(tmp_path, CTRL_C_APP)
    process = subprocess.Popen([sys.executable, str(script), busy, "default"], env=env, cwd=str(tmp_path),
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    lines = wait_for_line(process, "READY")
    time.sleep(0.5)                       # idle: the loop sleeps in its wait by now
    sent = time.monotonic()
    process.send_signal(signal.SIGINT)
    output = finish(process, lines, "SIGINT did not end the app")
    found = results(output)
    assert found.get("interrupted") is True, output
    assert found["windows_left"] == [], output
    assert found["at"] - sent < 1.0, output


def test_an_installed_sigint_handler_runs_on_the_loop_thread(display, tmp_path):
    env = subprocess_env(display, extra_path=[str(HERE), _module_dir()])
    script = _write(tmp_path, CTRL_C_APP)
    process = subprocess.Popen([sys.executable, str(script), "idle", "handler"], env=env, cwd=str(tmp_path),
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    lines = wait_for_line(process, "READY")
    time.sleep(0.5)
    process.send_signal(signal.SIGINT)
    output = finish(process, lines, "SIGINT did not end the app")
    found = results(output)
    assert found.get("handler_on_loop_thread") is True, output
    assert found.get("code") == 5, output


# Python code of the app that runs for 10 s: the signal raises KeyboardInterrupt
# inside it, as in plain Python, and run_app re-raises it with the window gone.
LONG_CALLBACK_APP = """
import subprocess
where = sys.argv[1]
def long_python():
    print("READY", flush=True)
    end = time.monotonic() + 10
    while time.monotonic() < end:      # pure Python: no sleep to interrupt
        pass
    report(finished_the_10_seconds=True)
first = []
def compose(ctx, frame):
    ctx.label("l", text="x")
    if first:
        return
    first.append(1)
    if where == "compose":
        long_python()
    elif where == "posted callback":
        kav.call_soon_threadsafe(long_python)
    else:
        kav.call_later(0.05, long_python)
try:
    kav.run_app(CONFIG, compose)
except KeyboardInterrupt:
    found = subprocess.run(["xdotool", "search", "--name", CONFIG.title], capture_output=True, text=True)
    report(interrupted=True, windows_left=found.stdout.split(), at=time.monotonic())
"""


@pytest.mark.parametrize("where", ["compose", "posted callback", "timer"])
def test_ctrl_c_interrupts_long_python_code_of_the_app(display, tmp_path, where):
    if subprocess.run(["sh", "-c", "command -v xdotool"], capture_output=True).returncode != 0:
        pytest.skip("needs xdotool to look for the window")
    env = subprocess_env(display, extra_path=[str(HERE), _module_dir()])
    script = _write(tmp_path, LONG_CALLBACK_APP)
    process = subprocess.Popen([sys.executable, str(script), where], env=env, cwd=str(tmp_path),
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    lines = wait_for_line(process, "READY")
    time.sleep(0.2)
    sent = time.monotonic()
    process.send_signal(signal.SIGINT)
    output = finish(process, lines, "SIGINT did not end the app")
    found = results(output)
    assert found.get("interrupted") is True, output
    assert "finished_the_10_seconds" not in found, output
    assert found["windows_left"] == [], output
    # Seconds before the fix (the rest of the 10 s); well under one here.
    assert found["at"] - sent < 1.0, output


# KeyboardInterrupt or SystemExit raised by the app's own code ends run_app the
# same way: window closed, exception re-raised, `finally` and atexit run.
@pytest.mark.parametrize("exception", ["KeyboardInterrupt()", "SystemExit(3)"])
@pytest.mark.parametrize("where", ["compose", "widget callback", "posted callback", "timer"])
def test_an_interrupt_or_exit_raised_by_the_app_ends_run_app(display, tmp_path, where, exception):
    code, output, found = run_app_script(f"""
        import atexit
        atexit.register(lambda: report(atexit_ran=True))
        where = {where!r}
        def fail():
            raise {exception}
        passes = []
        def compose(ctx, frame):
            passes.append(1)
            ctx.label("l", text=str(len(passes)))
            if len(passes) == 1:
                if where == "compose":
                    fail()
                elif where == "posted callback":
                    kav.call_soon_threadsafe(fail)
                elif where == "timer":
                    kav.call_later(0.05, fail)
                    kav.call_later(30, lambda: None)   # still pending at the end
                else:
                    kav.call_soon_threadsafe(lambda: None)
            if where == "widget callback":
                ctx.slider("s", value=0.5, position=(0, 40), size=(200, 30), on_change=lambda v: fail())
                if len(passes) == 2:
                    kav.call_soon_threadsafe(lambda: None)
        def press_slider():
            time.sleep(0.5)
            import subprocess
            window = subprocess.run(["xdotool", "search", "--name", CONFIG.title],
                                    capture_output=True, text=True).stdout.split()[0]
            subprocess.run(["xdotool", "mousemove", "--window", window, "150", "55", "click", "1"])
        if where == "widget callback":
            threading.Thread(target=press_slider, daemon=True).start()
        try:
            kav.run_app(CONFIG, compose)
        except KeyboardInterrupt:
            report(raised="KeyboardInterrupt")
            raise SystemExit(5)
        finally:
            report(finally_ran=True)
    """, display, tmp_path)
    expected_status = 3 if exception.startswith("SystemExit") else 5
    assert code == expected_status, output
    assert found.get("finally_ran") is True, output
    assert found.get("atexit_ran") is True, output
    if expected_status == 5:
        assert found.get("raised") == "KeyboardInterrupt", output
    assert "Segmentation" not in output and "Traceback" not in output.replace("SystemExit", ""), output


# Posts racing a stop: every call_soon_threadsafe that returned runs before
# run_app returns; once the stop is pending the call raises instead.
def test_posts_accepted_while_a_stop_races_all_run(display, tmp_path):
    code, output, found = run_app_script("""
        accepted, ran, refused = [0], [0], [0]
        def poster():
            while True:
                try:
                    kav.call_soon_threadsafe(lambda: ran.__setitem__(0, ran[0] + 1))
                    accepted[0] += 1
                except RuntimeError as error:
                    refused[0] += 1
                    report(message=str(error))
                    return
        threads = []
        def compose(ctx, frame):
            ctx.label("l", text="x")
            if not threads:
                threads.append(threading.Thread(target=poster))
                threads[0].start()
                kav.call_later(0.3, lambda: kav.stop_app(2))
        result = kav.run_app(CONFIG, compose)
        threads[0].join()                  # it ends at its first refused post
        report(code=result, accepted=accepted[0], ran=ran[0], refused=refused[0])
    """, display, tmp_path)
    assert code == 0 and found.get("code") == 2, output
    assert found["accepted"] > 0 and found["ran"] == found["accepted"], output
    # Refused while the stop is pending, or once run_app has ended.
    assert found["refused"] == 1, output
    assert any(text in found["message"] for text in ("应用正在停止", "没有正在运行的应用")), output


# ---- window sizes ---------------------------------------------------------------
# Sizes outside 1 .. the screen are clamped to it (the tests' screen is 1280 x 1024).
@pytest.mark.parametrize("width, height, expected", [
    (-5, -1, (1, 1)),
    (0, 300, (1, 300)),
    (100000, 100000, (1280, 1024)),
    (32767, 50, (1280, 50)),
])
def test_window_sizes_are_clamped_to_what_the_screen_allows(private_display, tmp_path, width, height, expected):
    code, output, found = run_app_script(f"""
        CONFIG.width, CONFIG.height = {width}, {height}
        frames = []
        def compose(ctx, frame):
            frames.append((frame.width, frame.height))
            kav.stop_app(0)
        report(code=kav.run_app(CONFIG, compose), frame=frames[0] if frames else None)
    """, private_display, tmp_path)
    assert code == 0 and found.get("code") == 0, output
    assert tuple(found["frame"]) == expected, output


@pytest.fixture(scope="module")
def private_display():
    """A 1280 x 1024 Xvfb of this module's own, whatever $DISPLAY is."""
    try:
        server, address = start_xvfb()
    except (RuntimeError, FileNotFoundError) as exc:
        pytest.skip(f"no Xvfb: {exc}")
    yield address
    stop_xvfb(server)


# ---- a lost display -----------------------------------------------------------
@pytest.mark.parametrize("busy", ["idle", "busy"])
def test_a_lost_display_ends_run_app_through_python(tmp_path, busy):
    try:
        server, address = start_xvfb()
    except (RuntimeError, FileNotFoundError) as exc:
        pytest.skip(f"no Xvfb: {exc}")
    try:
        process = start_app("""
            import atexit
            busy = sys.argv[-1] == "busy"
            atexit.register(lambda: print("ATEXIT", flush=True))
            passes = []
            def compose(ctx, frame):
                passes.append(1)
                ctx.label("l", text=str(len(passes)))    # a new frame every pass
                if len(passes) == 1:
                    print("READY", flush=True)
                if busy:
                    kav.call_soon_threadsafe(lambda: None)
            try:
                kav.run_app(CONFIG, compose)
                print("RETURNED", flush=True)
            except RuntimeError as error:
                print("RAISED", error, flush=True)
            finally:
                print("FINALLY", flush=True)
        """.replace("sys.argv[-1]", repr(busy)), address, tmp_path)
        lines = wait_for_line(process, "READY")
        time.sleep(0.3)
    finally:
        server.kill()                     # no goodbye to the clients
        server.wait()
    output = finish(process, lines, "the app outlived its display")
    assert process.returncode == 0, output
    assert "RAISED 与显示服务器的连接已断开" in output, output
    assert output.index("FINALLY") < output.index("ATEXIT"), output
