#!/usr/bin/env bash
# Builds the _reziz extension once with AddressSanitizer, UndefinedBehaviorSanitizer
# and float-cast-overflow (build/pysanitize) and runs tests/python against it: the
# API tests, the re-entry table and the misuse table, each scenario in a subprocess
# that inherits the sanitizer runtime. Any report aborts the process concerned,
# which fails its test.
#
# The interpreter is not instrumented, so both runtimes are preloaded (with the
# ASan runtime alone, the first C++ exception thrown through pybind11 aborts in
# the sanitizer's __cxa_throw interceptor); the interpreter's own allocations
# look leaked at exit, so leak detection is off.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
VPY=${VENV:-.venv}/bin/python
BUILD=build/pysanitize
JOBS=$(nproc 2>/dev/null || echo 2)

cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKAVRYN_BUILD_MODULE=ON -DKAVRYN_BUILD_TESTS=OFF -DKAVRYN_BUILD_BENCH=OFF -DKAVRYN_SANITIZE=ON \
  -DCMAKE_CXX_FLAGS="-fsanitize=float-cast-overflow" -DCMAKE_C_FLAGS="-fsanitize=float-cast-overflow" \
  -DPython_EXECUTABLE="$PWD/$VPY" -Dpybind11_DIR="$("$VPY" -m pybind11 --cmakedir)" >/dev/null
cmake --build "$BUILD" -j "$JOBS" --target _reziz

runtimes="$(gcc -print-file-name=libasan.so.8) $(gcc -print-file-name=libstdc++.so.6)"
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" env \
  LD_PRELOAD="$runtimes" PYTHONPATH="$PWD/$BUILD" \
  ASAN_OPTIONS="detect_leaks=0:halt_on_error=1:verify_asan_link_order=0" \
  UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" \
  "$VPY" -m pytest -p no:cacheprovider --timeout=900 -q tests/python
