#!/usr/bin/env bash
# Sets the project up and opens the widget gallery. With no display at hand
# (a server, CI) the gallery runs on a virtual X screen instead and leaves a
# screenshot in screenshots/gallery.png.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
scripts/setup.sh

if [ -n "${DISPLAY:-}" ]; then
  exec .venv/bin/python examples/gallery.py "$@"
fi

mkdir -p screenshots
shot=${SCREENSHOT:-screenshots/gallery.png}
echo "[demo] no DISPLAY: running the gallery on a virtual screen"
timeout 120 xvfb-run -a -s "-screen 0 1280x1024x24" \
  .venv/bin/python examples/gallery.py --screenshot "$shot" "$@"
echo "[demo] screenshot written to $shot"
