#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for FUZZ_SECONDS (30) seconds.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
dir=$root/build-fuzz
CC=clang CXX=clang++ PM_BUILD_DIR=$dir "$root/scripts/build.sh" -DPM_FUZZ=ON -DPM_WERROR=ON
shopt -s nullglob
for t in "$dir"/bin/fuzz_*; do
  echo "== $(basename "$t")"
  corpus=$(mktemp -d)
  "$t" -max_total_time="${FUZZ_SECONDS:-30}" -timeout=5 -rss_limit_mb=2048 -print_final_stats=1 "$corpus" 2>&1 | tail -15
  rm -rf "$corpus"
done
