#!/usr/bin/env bash
# Builds and runs every test of the project:
#   - the include ladder check (no subsystem includes one above it);
#   - the C++ tests and benchmarks (CMake, build/tests), ctest on a virtual X screen;
#   - the C++ tests again with AddressSanitizer and UndefinedBehaviorSanitizer
#     (build/sanitize);
#   - the fuzz targets (fuzz/), each run briefly on its seed corpus;
#   - the Python tests (tests/python) and the end-to-end tests (tests/e2e) with
#     the default python3 (.venv), and again with CPython 3.12 (.venv312) when
#     pyenv provides one;
#   - the type stub checked by mypy against the examples and a file of mistakes;
#   - tests/python against the extension built with ASan and UBSan.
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

stage "include ladder (scripts/check_layers.py)"
python3 scripts/check_layers.py || failed+=("include ladder")

stage "C++ tests and benchmarks (build/tests)"
if cmake -S . -B build/tests -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DKAVRYN_BUILD_TESTS=ON -DKAVRYN_BUILD_BENCH=ON -DKAVRYN_BUILD_MODULE=OFF >/dev/null &&
   cmake --build build/tests -j "$JOBS"; then
  (cd build/tests && "${XVFB[@]}" ctest --output-on-failure -j "$JOBS") || failed+=("ctest")
else
  failed+=("C++ build")
fi

# The same C++ tests built with AddressSanitizer and UndefinedBehaviorSanitizer.
# Every report ends its test program with a failure, so any finding fails ctest.
# Mesa unloads its llvmpipe driver when the last GL display closes; what the
# driver still held then looks leaked and cannot even be attributed to a
# library. Preloading the driver keeps it resident so its memory stays
# reachable (the preload sits before the ASan runtime, hence
# verify_asan_link_order=0). tests/lsan.supp names third-party libraries only.
stage "C++ tests with AddressSanitizer and UndefinedBehaviorSanitizer (build/sanitize)"
sanitize_start=$SECONDS
gl_driver=$(ls /usr/lib/*/dri/swrast_dri.so 2>/dev/null | head -n 1)
if cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DKAVRYN_BUILD_TESTS=ON -DKAVRYN_BUILD_MODULE=OFF -DKAVRYN_BUILD_BENCH=OFF \
      -DKAVRYN_SANITIZE=ON >/dev/null &&
   cmake --build build/sanitize -j "$JOBS"; then
  (export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:verify_asan_link_order=0:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1"
   export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
   export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
   cd build/sanitize &&
     "${XVFB[@]}" env ${gl_driver:+LD_PRELOAD="$gl_driver"} ctest --output-on-failure -j "$JOBS") ||
    failed+=("ctest (sanitizers)")
else
  failed+=("C++ build (sanitizers)")
fi
echo "sanitizer stage: $((SECONDS - sanitize_start)) s"

stage "fuzz targets, 30 s each on the seed corpus (scripts/fuzz.sh)"
scripts/fuzz.sh || failed+=("fuzz")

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

stage "type stub (scripts/check_types.py)"; .venv/bin/python scripts/check_types.py || failed+=("type stub")

stage "Python tests against an ASan+UBSan build of the extension (build/pysanitize)"
scripts/test_python_sanitized.sh || failed+=("pytest (sanitizers)")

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
