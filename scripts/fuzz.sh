#!/usr/bin/env bash
# Runs the libFuzzer targets of tests/fuzz for a bounded time each (not part of CI).
#   scripts/fuzz.sh [SECONDS] [TARGET...]     default: 60 s for every target
#   scripts/fuzz.sh --smoke [TARGET...]       builds every target, runs each for 5 s
# A target is a tests/fuzz/<TARGET>Fuzz.cpp; with none named, every one runs.
# Corpora grow in build/fuzz/corpus/TARGET, seeded from the assets and tests/fuzz/seeds;
# inputs that crash, hang or leak land in build/fuzz/artifacts/TARGET. Extra libFuzzer flags
# come from FUZZ_FLAGS (e.g. FUZZ_FLAGS="-jobs=4 -workers=4"). Exits 1 when a target failed.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=60
if [ "${1:-}" = "--smoke" ]; then
  seconds=5
  shift
elif [[ "${1:-}" =~ ^[0-9]+$ ]]; then
  seconds="$1"
  shift
fi
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in tests/fuzz/*Fuzz.cpp; do
    name="$(basename "$f" Fuzz.cpp)"
    targets+=("$name")
  done
fi

bash scripts/install-deps.sh --fuzz
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

seeds() {
  case "$1" in
    PlayScript) echo tests/scenarios scripts/demo-play.json ;;
    Config) echo assets/Configs ;;
    StringTable) echo assets/Localization.csv assets/LocalLocalization.csv assets/Lang ;;
    Template) echo assets/Ball assets/Effect assets/UI assets/Desktop assets/Demo assets/UIRoot.json assets/UIAutoMask.json ;;
    RewardAnswer) echo tests/fuzz/seeds/Reply ;;
    *) [ -d "tests/fuzz/seeds/$1" ] && echo "tests/fuzz/seeds/$1" || true ;;
  esac
}

failed=()
for t in "${targets[@]}"; do
  exe="build/fuzz/tests/fuzz/fuzz_$t"
  [ -x "$exe" ] || { echo "no fuzz target $t" >&2; exit 2; }
  corpus="build/fuzz/corpus/$t" artifacts="build/fuzz/artifacts/$t"
  mkdir -p "$corpus" "$artifacts"
  # libFuzzer reads directories only: single seed files go through a folder of their own.
  seedDir="build/fuzz/seeds/$t"
  rm -rf "$seedDir" && mkdir -p "$seedDir"
  for s in $(seeds "$t"); do
    if [ -d "$s" ]; then find "$s" -type f -exec cp -t "$seedDir" --backup=numbered {} +; else cp "$s" "$seedDir/"; fi
  done
  echo "== $t: ${seconds}s" >&2
  # -rss_limit_mb bounds memory; -timeout flags any single input that takes over 10 s.
  if ! "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
      -print_final_stats=1 -artifact_prefix="$artifacts/" ${FUZZ_FLAGS:-} "$corpus" "$seedDir" \
      >"build/fuzz/$t.log" 2>&1; then
    failed+=("$t")
    tail -n 40 "build/fuzz/$t.log" >&2
  fi
  grep -E '^stat::(number_of_executed_units|peak_rss_mb)' "build/fuzz/$t.log" | sed "s/^/   /" >&2 || true
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz targets that failed: ${failed[*]} (inputs in build/fuzz/artifacts)" >&2
  exit 1
fi
echo "fuzz: ${#targets[@]} targets ran ${seconds}s each without a failure" >&2
