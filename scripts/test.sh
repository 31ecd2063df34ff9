#!/usr/bin/env bash
# Installs, builds and runs every test (unit, scenario, end-to-end) on the check preset (GCC,
# the code optimised lightly, without debug info or benchmarks, so CI builds fast), then runs
# every test program once more with each test twice in a shuffled order, so that nothing a
# test leaves behind changes another's outcome, and then the whole suite again under the
# address, undefined-behaviour and float-to-integer sanitizers (asan preset, built with clang).
# So every change is compiled by both compilers. CI runs all of it; --quick stops after the
# check preset.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --test
bash scripts/build.sh check
ctest --preset check -j "$(nproc)"
find build/check/tests -type f -perm -u+x -name '*_tests' -print0 |
  xargs -0 -P "$(nproc)" -I{} sh -c '
    cd "$(dirname "$1")"
    log="$1.repeat.log"
    if ! "$1" --gtest_repeat=2 --gtest_shuffle --gtest_brief=1 >"$log" 2>&1; then
      cat "$log"; echo "FAILED: $1 --gtest_repeat=2 --gtest_shuffle (seed in the log above)"; exit 255
    fi' _ "$(pwd)/{}"
echo "every test program passed twice in a shuffled order"
[ "${1:-}" = "--quick" ] && exit 0
bash scripts/build.sh asan
ctest --preset asan -j "$(nproc)"
