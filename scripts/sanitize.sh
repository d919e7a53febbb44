#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and runs the tests under
# them, leak detection on: logic, window and end-to-end tests alike (of each long end-to-end table
# one shard, see below). The simulator those start (in-process, or the interface-sim executable of
# the same build) is sanitized too.
# The product's code is instrumented (see CMakeLists.txt); the tests' own code compiles as in the
# plain build, so after test.sh the compiler cache holds it and only the product is compiled again.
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
# The end-to-end tests spend most of their time waiting on the simulator's timing, so five run
# a core (at most 16, which bounds the memory the sanitized ones take): on two cores, three at
# once kept them busy 60 % of the time. On a shared machine PM_TEST_JOBS sets how many run at
# once.
jobs=$(($(nproc) * 5))
((jobs <= 16)) || jobs=16
jobs=${PM_TEST_JOBS:-$jobs}
[[ $jobs =~ ^[1-9][0-9]*$ ]] || { echo "sanitize.sh: PM_TEST_JOBS must be a whole number above 0" >&2; exit 2; }
"$root/scripts/deps.sh"
build() { PM_BUILD_DIR=$root/build-asan "$root/scripts/build.sh" -DPM_SANITIZE=ON -DPM_BENCH=OFF -DPM_WERROR=ON; }
# PM_PREBUILD=1: only what is instrumented (every library, the application and the simulator),
# then stop. The tests' own objects are left out: the plain build's compiler cache gives them.
if [[ ${PM_PREBUILD:-} == 1 ]]; then
  PM_TARGETS="pacemaker-programmer interface-sim" build
  exit 0
fi
build
cd "$root/build-asan"
seed_test_times "$root/tests/test_times_sanitized.txt"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:check_initialization_order=1:strict_init_order=1
export LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Every unit, window and explorer test and every unsharded end-to-end program runs; of each
# sharded end-to-end table one shard, the (c mod N)-th of its N where c counts the commits, so
# that the commits in turn take every row through the sanitizers while one run stays within what
# CI can spend (a whole sanitized run costs four times the plain one). PM_SANITIZE_SHARDS=all runs
# every shard.
skip=()
if [[ ${PM_SANITIZE_SHARDS:-} != all ]]; then
  c=$(git -C "$root" rev-list --count HEAD 2>/dev/null || echo 0)
  while read -r label; do
    [[ $label =~ ^shard-([0-9]+)-of-([0-9]+)$ ]] || continue
    ((BASH_REMATCH[1] == c % BASH_REMATCH[2])) || skip+=("$label")
  done < <(ctest --print-labels | sed 's/^ *//')
fi
filter=()
if ((${#skip[@]} > 0)); then
  filter=(-LE "^($(IFS='|'; echo "${skip[*]}"))\$")
  echo "sanitize.sh: of each sharded end-to-end table, shard $c mod N (PM_SANITIZE_SHARDS=all runs all)"
fi
rc=0
ctest --output-on-failure -j "$jobs" --timeout 900 "${filter[@]}" || rc=$?
((rc != 0)) || exit 0
# Run once more, and then stand or fall as they are, only those tests whose every failure says
# nothing of the program:
# - LeakSanitizer's own tracer crashed while it stopped the threads at exit ("LeakSanitizer has
#   encountered a fatal error");
# - a leak report whose allocation stacks hold no frame with a source location of ours, the test
#   having passed and no other sanitizer error: Qt's raster engine paints large areas on threads
#   of a pool of its own, and a pool thread that ends as the process exits has left its thread
#   data to the leak check (152 bytes, allocated inside QtCore). A leak of ours shows our frame,
#   or comes back in the second run.
# Any other failure stands as it is.
failed=$(sed 's/^[0-9]*://' Testing/Temporary/LastTestsFailed.log 2>/dev/null || true)
[[ -n $failed ]] || exit "$rc"
for t in $failed; do
  "$root/scripts/failure_outside_program.awk" -v t="$t" Testing/Temporary/LastTest.log || exit "$rc"
done
echo "sanitize.sh: failures that say nothing of the program in: $failed; running them once more"
ctest --output-on-failure --rerun-failed --timeout 900
