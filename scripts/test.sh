#!/usr/bin/env bash
# Builds everything and runs every test. PM_TEST_JOBS=N runs at most N tests at once (for a shared
# machine); PM_BUILD_DIR and PM_JOBS are read as by build.sh.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# The end-to-end tests spend most of their time waiting on the simulator's timing, so three run
# a core (at most 16).
jobs=$(($(nproc) * 3))
((jobs <= 16)) || jobs=16
jobs=${PM_TEST_JOBS:-$jobs}
[[ $jobs =~ ^[1-9][0-9]*$ ]] || { echo "test.sh: PM_TEST_JOBS must be a whole number above 0" >&2; exit 2; }
"$root/scripts/deps.sh"
"$root/scripts/build.sh" -DPM_WERROR=ON
cd "${PM_BUILD_DIR:-$root/build}"
ctest --output-on-failure -j "$jobs" --timeout 600
