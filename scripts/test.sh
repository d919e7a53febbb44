#!/usr/bin/env bash
# Builds everything and runs every test. PM_TEST_JOBS=N runs at most N tests at once (for a shared
# machine); PM_BUILD_DIR and PM_JOBS are read as by build.sh.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# A fresh build folder has no record of how long each test takes, and ctest would then start the
# end-to-end tests, declared last, last of all: the slowest would set the wall time alone. The
# times of an earlier run (ctest keeps them up to date in the folder afterwards) start the
# longest first.
seed_test_times() {
  local kept=Testing/Temporary/CTestCostData.txt
  [[ -f $kept || ! -f $1 ]] || { mkdir -p Testing/Temporary && cp "$1" "$kept"; }
}
# The end-to-end tests spend most of their time waiting on the simulator's timing, so nine run a
# core (at most 24): on two cores, six at once kept them busy a third of the time, twelve 60 %.
jobs=$(($(nproc) * 9))
((jobs <= 24)) || jobs=24
jobs=${PM_TEST_JOBS:-$jobs}
[[ $jobs =~ ^[1-9][0-9]*$ ]] || { echo "test.sh: PM_TEST_JOBS must be a whole number above 0" >&2; exit 2; }
"$root/scripts/deps.sh"
"$root/scripts/build.sh" -DPM_WERROR=ON
cd "${PM_BUILD_DIR:-$root/build}"
seed_test_times "$root/tests/test_times.txt"
ctest --output-on-failure -j "$jobs" --timeout 600
