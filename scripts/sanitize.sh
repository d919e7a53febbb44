#!/usr/bin/env bash
# Builds the logic tests with AddressSanitizer and UndefinedBehaviorSanitizer and runs them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
PM_BUILD_DIR=$root/build-asan PM_BUILD_TYPE=Debug "$root/scripts/build.sh" -DPM_SANITIZE=ON -DPM_BENCH=OFF -DPM_WERROR=ON
cd "$root/build-asan"
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --output-on-failure -j "$(nproc)" -L unit --timeout 600
