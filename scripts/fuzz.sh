#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/<name>_fuzz.cpp -> fuzz_<name>) with
# clang, AddressSanitizer and UndefinedBehaviorSanitizer into build/fuzz, and
# runs each for a bounded time on its checked-in seed corpus fuzz/corpus/<name>/.
# New inputs go to build/fuzz/corpus/<name>/ (the checked-in seeds stay as
# they are); a crashing input is kept in build/fuzz/artifacts/<name>/ and
# fails the run.
#
#   scripts/fuzz.sh                    # every target, 30 s each
#   FUZZ_SECONDS=600 scripts/fuzz.sh utf8 svg   # a longer campaign on some targets
set -uo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
SECONDS_PER_TARGET=${FUZZ_SECONDS:-30}
# A virtual X screen for targets that need a GL context (automatic display number).
XVFB=(xvfb-run -a -s "-screen 0 1280x1024x24 -noreset")
JOBS=$(nproc 2>/dev/null || echo 2)
BUILD=build/fuzz

if ! command -v clang++ >/dev/null 2>&1; then
  echo "clang++ not found (Debian packages clang and libclang-rt-dev)" >&2
  exit 1
fi

CC=clang CXX=clang++ cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKAVRYN_BUILD_FUZZ=ON -DKAVRYN_BUILD_MODULE=OFF -DKAVRYN_BUILD_TESTS=OFF -DKAVRYN_BUILD_BENCH=OFF >/dev/null || exit 1

targets=("$@")
if ((${#targets[@]} == 0)); then
  for src in fuzz/*_fuzz.cpp; do
    name=$(basename "$src" _fuzz.cpp)
    targets+=("$name")
  done
fi
cmake --build "$BUILD" -j "$JOBS" --target "${targets[@]/#/fuzz_}" || exit 1

# Leaks are not hunted here: the SVG and font libraries keep one-time caches.
export ASAN_OPTIONS="detect_leaks=0:allocator_may_return_null=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
failed=()
for name in "${targets[@]}"; do
  corpus="$BUILD/corpus/$name"
  artifacts="$BUILD/artifacts/$name"
  mkdir -p "$corpus" "$artifacts" "fuzz/corpus/$name"
  printf '\n---- fuzz_%s: %s s ----\n' "$name" "$SECONDS_PER_TARGET"
  if ! "${XVFB[@]}" "$BUILD/fuzz_$name" "$corpus" "fuzz/corpus/$name" -max_total_time="$SECONDS_PER_TARGET" \
       -timeout=20 -rss_limit_mb=2560 -max_len=65536 -print_final_stats=1 \
       -artifact_prefix="$artifacts/" 2>"$BUILD/fuzz_$name.log"; then
    failed+=("$name")
  fi
  grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb)|ERROR|invariant failed|SUMMARY' \
    "$BUILD/fuzz_$name.log" | head -n 20
done

if ((${#failed[@]})); then
  printf 'fuzz targets that found a crash: %s (inputs under %s/artifacts)\n' "${failed[*]}" "$BUILD" >&2
  exit 1
fi
echo "no crash in: ${targets[*]}"
