#!/usr/bin/env bash
# Builds and runs every test of the project:
#   - the C++ tests and benchmarks (CMake, build/tests), ctest on a virtual X screen;
#   - the Python tests (tests/python) and the end-to-end tests (tests/e2e) with
#     the default python3 (.venv), and again with CPython 3.12 (.venv312) when
#     pyenv provides one.
# Every stage runs even when an earlier one failed; the exit status is non-zero
# when any of them failed.
set -uo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
# -noreset: the server must not reset (and refuse connections for a moment)
# each time a test program closes its last window.
XVFB=(xvfb-run -a -s "-screen 0 1280x1024x24 -noreset")
JOBS=$(nproc 2>/dev/null || echo 2)
failed=()

stage() { printf '\n==== %s ====\n' "$*"; }

stage "setup (.venv, $(python3 --version 2>&1))"
scripts/setup.sh || { echo "setup failed" >&2; exit 1; }

stage "C++ tests and benchmarks (build/tests)"
if cmake -S . -B build/tests -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DKAVRYN_BUILD_TESTS=ON -DKAVRYN_BUILD_BENCH=ON -DKAVRYN_BUILD_MODULE=OFF >/dev/null &&
   cmake --build build/tests -j "$JOBS"; then
  (cd build/tests && "${XVFB[@]}" ctest --output-on-failure -j "$JOBS") || failed+=("ctest")
else
  failed+=("C++ build")
fi

# pytest's exit status 5 means that it collected no test: not a failure here.
run_pytest() {
  local venv=$1
  stage "Python and end-to-end tests with $venv ($("$venv/bin/python" --version 2>&1))"
  local status=0
  "${XVFB[@]}" "$venv/bin/python" -m pytest -p no:cacheprovider --timeout=600 -q \
    tests/python tests/e2e || status=$?
  if [ "$status" -ne 0 ] && [ "$status" -ne 5 ]; then
    failed+=("pytest ($venv)")
  fi
}
run_pytest .venv

# A second interpreter, 3.12, when pyenv has one and python3 is not already it.
find_python312() {
  command -v pyenv >/dev/null 2>&1 || return 1
  local root candidate=""
  root=$(pyenv root 2>/dev/null) || return 1
  for candidate in "$root"/versions/3.12.*/bin/python3.12; do :; done
  if [ ! -x "$candidate" ]; then
    candidate="$(pyenv prefix 3.12 2>/dev/null)/bin/python3.12"
  fi
  [ -x "$candidate" ] && echo "$candidate"
}
default_minor=$(python3 -c 'import sys; print(sys.version_info[:2] == (3, 12))')
if [ "$default_minor" != "True" ] && py312=$(find_python312); then
  stage "setup (.venv312, $py312)"
  if PYTHON="$py312" VENV=.venv312 scripts/setup.sh; then
    run_pytest .venv312
  else
    failed+=("setup (.venv312)")
  fi
fi

stage "summary"
if ((${#failed[@]})); then
  printf 'FAILED: %s\n' "${failed[@]}"
  exit 1
fi
echo "all test stages passed"
