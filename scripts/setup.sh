#!/usr/bin/env bash
# Prepares this checkout for building, running and testing KAV-RYN:
#   1. (as root) the Debian packages the build, the fonts and the headless tests need;
#   2. a virtual environment (.venv, or $VENV) made with $PYTHON (default: python3);
#   3. the build and test tools inside it, and the _reziz extension built with pip.
# Idempotent: every step checks first, and a rebuild only happens when a source changed.
#
#   scripts/setup.sh                                   # default python3 -> .venv
#   PYTHON=python3.12 VENV=.venv312 scripts/setup.sh   # another interpreter
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
PYTHON=${PYTHON:-python3}
VENV=${VENV:-.venv}

say() { printf '[setup] %s\n' "$*"; }

# ---- system packages --------------------------------------------------------
# libegl1 and libegl-mesa0 give the testing kit its offscreen context (Mesa's
# surfaceless EGL); clang and its runtime libraries build the fuzz targets
# (scripts/fuzz.sh). The X11 headers serve a host test that reads the window's
# icon back from the X server (GLFW's native X11 header pulls in Xrandr.h).
APT_PACKAGES=(
  libglfw3-dev libepoxy-dev libstb-dev librsvg2-dev libfontconfig-dev libfreetype-dev libgtest-dev
  libpng-dev libjpeg62-turbo-dev
  libx11-dev libxrandr-dev libgl1-mesa-dri libegl1 libegl-mesa0 xvfb xauth xdotool xclip
  fonts-dejavu-core fonts-wqy-microhei fonts-font-awesome
  clang libclang-rt-dev
)

missing=()
for pkg in "${APT_PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'ok installed' || missing+=("$pkg")
done
# Tools may come from elsewhere (pip's cmake, a pyenv shim): ask the tool itself.
cmake --version >/dev/null 2>&1 || missing+=(cmake)
ninja --version >/dev/null 2>&1 || missing+=(ninja-build)
pkg-config --version >/dev/null 2>&1 || missing+=(pkg-config)
g++ --version >/dev/null 2>&1 || missing+=(g++)
git --version >/dev/null 2>&1 || missing+=(git)

# Debian's own python3 ships venv and the headers as separate packages.
if command -v "$PYTHON" >/dev/null 2>&1; then
  py_path=$(command -v "$PYTHON")
  if [[ "$(readlink -f "$py_path")" == /usr/bin/python3* ]]; then
    py_minor=$("$PYTHON" -c 'import sys; print(f"{sys.version_info[0]}.{sys.version_info[1]}")')
    "$PYTHON" -c 'import ensurepip' >/dev/null 2>&1 || missing+=("python${py_minor}-venv")
    [ -e "$("$PYTHON" -c 'import sysconfig; print(sysconfig.get_paths()["include"])')/Python.h" ] \
      || missing+=("python${py_minor}-dev")
  fi
elif [ "$PYTHON" = python3 ]; then
  missing+=(python3 python3-venv python3-dev)
else
  echo "[setup] interpreter not found: $PYTHON" >&2
  exit 1
fi

if ((${#missing[@]})); then
  say "installing: ${missing[*]}"
  SUDO=()
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
      SUDO=(sudo -n)
    else
      echo "[setup] missing packages: ${missing[*]}; run this script as root or install them" >&2
      exit 1
    fi
  fi
  export DEBIAN_FRONTEND=noninteractive
  "${SUDO[@]}" apt-get update -qq
  "${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# ---- virtual environment ----------------------------------------------------
want_version=$("$PYTHON" -c 'import sys; print(sys.version)')
if [ -x "$VENV/bin/python" ] && [ "$("$VENV/bin/python" -c 'import sys; print(sys.version)' 2>/dev/null)" = "$want_version" ]; then
  :
else
  say "creating $VENV with $PYTHON ($("$PYTHON" --version 2>&1))"
  rm -rf "$VENV"
  "$PYTHON" -m venv "$VENV"
fi
VPY="$VENV/bin/python"

if ! "$VPY" -c 'import pybind11, scikit_build_core, pytest, pytest_timeout, numpy, PIL' >/dev/null 2>&1; then
  say "installing build and test tools into $VENV"
  "$VPY" -m pip install -q --upgrade pip
  "$VPY" -m pip install -q pybind11 scikit-build-core pytest pytest-timeout numpy Pillow
fi

# mypy checks the examples against the module's type stub (scripts/check_types.py).
if ! "$VPY" -c 'import mypy' >/dev/null 2>&1; then
  say "installing mypy into $VENV"
  "$VPY" -m pip install -q mypy
fi

# ---- the extension ----------------------------------------------------------
# Rebuilt only when a file that goes into it changed. Without build isolation
# pip reuses the venv's pybind11 and scikit-build-core and the CMake build
# folder (build/<wheel tag>), so a rebuild is incremental.
sources_hash() {
  find src stubs CMakeLists.txt pyproject.toml -type f -print0 2>/dev/null | LC_ALL=C sort -z \
    | xargs -0 sha1sum | sha1sum | cut -d' ' -f1
}
stamp="$VENV/.kavryn-build-stamp"
hash=$(sources_hash)
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$hash" ] && "$VPY" -c 'import _reziz' >/dev/null 2>&1; then
  say "_reziz is up to date in $VENV"
else
  say "building _reziz into $VENV"
  rm -f "$stamp"
  "$VPY" -m pip install -q --no-build-isolation --no-deps .
  "$VPY" -c 'import _reziz'
  echo "$hash" >"$stamp"
  say "_reziz built and importable"
fi
