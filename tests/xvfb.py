"""A private Xvfb server for the Python test suites that need an X display."""

from __future__ import annotations

import os
import subprocess
import tempfile


def start_xvfb(width=1280, height=1024):
    """Starts Xvfb on a display number the server picks itself; returns (process, ":N").

    -noreset keeps the server accepting connections when its last client leaves
    (the apps under test come and go). Raises RuntimeError when it does not start.
    """
    read_fd, write_fd = os.pipe()
    log = tempfile.TemporaryFile()  # a file, not a pipe: nobody has to drain it
    process = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", f"{width}x{height}x24",
         "-nolisten", "tcp", "-ac", "-noreset", "+extension", "GLX"],
        pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=log)
    os.close(write_fd)
    number = b""
    with os.fdopen(read_fd, "rb") as pipe:
        while not number.endswith(b"\n"):
            chunk = pipe.read(1)
            if not chunk:
                break
            number += chunk
    if not number.strip():
        process.kill()
        process.wait()
        log.seek(0)
        raise RuntimeError("Xvfb did not start: " + log.read().decode(errors="replace"))
    log.close()
    return process, f":{int(number)}"


def stop_xvfb(process):
    process.terminate()
    try:
        process.wait(timeout=10)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
