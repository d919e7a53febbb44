#!/usr/bin/env bash
# The sanitized run reruns a failed test only when its failure says nothing of the program: a
# leak whose every allocation stack lies outside our files, or the leak tracer's own crash, in a
# test that otherwise passed. Anything else (a frame of ours, an assertion, an address error) is a
# failure that stands.
set -euo pipefail
awk_script=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

log() {  # NAME BODY...: a LastTest.log holding one test's output
  local name=$1
  shift
  { printf '1/1 Testing: %s\n' "$name"; printf '%s\n' "$@"; printf '"%s" end time: now\n' "$name"; } >"$dir/log"
}
expect() {  # 0|1 WHY
  local got=0
  "$awk_script" -v t=some_test "$dir/log" || got=1
  if [[ $got != "$1" ]]; then
    echo "FAILED: $2 (exit $got, wanted $1)"
    exit 1
  fi
}

qt_leak=("==1==ERROR: LeakSanitizer: detected memory leaks" "Direct leak of 152 byte(s) in 1 object(s) allocated from:"
  "    #0 0x556b8d in operator new(unsigned long) (/ci/build-asan/bin/some_test+0x556b8d) (BuildId: d390)"
  "    #1 0x7f2364  (/lib/x86_64-linux-gnu/libQt6Core.so.6+0x1f3481) (BuildId: 6976)"
  "    #2 0x7f2370 in QThreadPool::start(QRunnable*, int) (/lib/x86_64-linux-gnu/libQt6Core.so.6+0x1f0000) (BuildId: 6976)"
  "SUMMARY: AddressSanitizer: 152 byte(s) leaked in 1 allocation(s).")

log some_test "PASS   : T::f()" "${qt_leak[@]}"
expect 0 "a leak with no frame of ours in a passed test is rerun"

log some_test "PASS   : T::f()" "${qt_leak[@]:0:3}" "    #2 0x7b2364 in FstatWindow::print() /ci/src/stats/ui/fstat_window.cpp:287:3 (BuildId: 6976)" "${qt_leak[@]:4}"
expect 1 "a leak allocated under a frame of ours stands"

log some_test "FAIL!  : T::f() Compared values are not the same" "${qt_leak[@]}"
expect 1 "an assertion that failed stands, whatever leaked"

log some_test "==1==ERROR: AddressSanitizer: heap-use-after-free on address 0x6"
expect 1 "an address error stands"

log some_test "PASS   : T::f()" "==1==LeakSanitizer has encountered a fatal error."
expect 0 "the leak tracer's own crash is rerun"

log other_test "PASS   : T::f()" "${qt_leak[@]}"
expect 1 "another test's output says nothing of this one"
echo "all cases held"
