#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for FUZZ_SECONDS (30) seconds.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
dir=$root/build-fuzz
shopt -s nullglob
# Only the fuzz targets and what they link: the libraries no target reads stay unbuilt.
names=()
for src in "$root"/fuzz/fuzz_*.cpp; do names+=("$(basename "$src" .cpp)"); done
CC=clang CXX=clang++ PM_BUILD_DIR=$dir PM_TARGETS="${names[*]}" "$root/scripts/build.sh" -DPM_FUZZ=ON -DPM_WERROR=ON
# PM_PREBUILD=1: the build only.
[[ ${PM_PREBUILD:-} != 1 ]] || exit 0
# Each target runs on one core, so as many run at once as there are cores; each one's output is
# printed whole, in order, and any failure fails the run.
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
run_target() {
  local t=$1 corpus rc=0
  corpus=$(mktemp -d -p "$out")
  "$t" -max_total_time="${FUZZ_SECONDS:-30}" -timeout=5 -rss_limit_mb=2048 -print_final_stats=1 "$corpus" \
    >"$out/$(basename "$t").log" 2>&1 || rc=$?
  echo "$rc" >"$out/$(basename "$t").rc"
}
targets=("$dir"/bin/fuzz_*)
at_once=$(nproc)
for ((i = 0; i < ${#targets[@]}; i += at_once)); do
  for t in "${targets[@]:i:at_once}"; do run_target "$t" & done
  wait
done
status=0
for t in "${targets[@]}"; do
  name=$(basename "$t")
  echo "== $name"
  tail -15 "$out/$name.log"
  rc=$(cat "$out/$name.rc")
  ((rc == 0)) || { echo "fuzz.sh: $name failed ($rc)"; status=1; }
done
exit $status
