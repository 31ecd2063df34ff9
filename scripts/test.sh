#!/usr/bin/env bash
# Installs, builds and runs every test (unit, scenario, end-to-end) on the default preset.
# With --asan it runs the same suite under the address, undefined-behaviour and float-to-integer
# sanitizers too (CI does both).
set -euo pipefail
cd "$(dirname "$0")/.."
presets=(default)
[ "${1:-}" = "--asan" ] && presets+=(asan)
for preset in "${presets[@]}"; do
  bash scripts/build.sh "$preset"
  ctest --preset "$preset" -j "$(nproc)"
done
