#!/usr/bin/env bash
# Builds everything and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
"$root/scripts/build.sh" -DPM_WERROR=ON
cd "${PM_BUILD_DIR:-$root/build}"
# The end-to-end tests spend most of their time waiting on the simulator's timing, so three run
# a core (at most 16).
jobs=$(($(nproc) * 3))
((jobs <= 16)) || jobs=16
ctest --output-on-failure -j "$jobs" --timeout 600
