#!/usr/bin/env bash
# Builds what it starts (the application, interface-sim and the program-folder files, nothing
# else) and starts the application against the simulated programming interface. Needs a display.
#
#   ./scripts/run.sh                          family 25, a serial number in its range
#   ./scripts/run.sh --family 28 --serial 4660
#
# Every argument goes to interface-sim (see `build/bin/interface-sim --help`). The simulator's
# controls are lines written to a named pipe beside the build, for example from another terminal:
#
#   echo "key interrogate" > build/run/sim-control
#   echo "swap 21 100" > build/run/sim-control
#
# Logs, beside the build: build/run/interface-sim.log (every frame the simulator receives, in hex)
# and build/run/programmer.log (the application's standard error). PM_BUILD_DIR and PM_JOBS are
# read as by build.sh, which this script builds with. Closing the window, Ctrl-C or SIGTERM ends both programs.
#
# The application keeps its per-implant files (command logs, recordings, patient data) in the
# user's data folder, $XDG_DATA_HOME/pacemaker-programmer/LogFiles (~/.local/share/... when
# XDG_DATA_HOME is not set), as it does outside the demo. To keep the demo's files apart:
#
#   XDG_DATA_HOME=$PWD/build/run/data ./scripts/run.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${PM_BUILD_DIR:-$root/build}
bin=$dir/bin
run=$dir/run

say() { echo "run.sh: $*"; }

"$root/scripts/deps.sh"

say "building pacemaker-programmer and interface-sim in $dir"
PM_TARGETS="pacemaker-programmer interface-sim program_files" "$root/scripts/build.sh"

mkdir -p "$run"
control=$run/sim-control
link=$run/interface
sim_pid=""
app_pid=""

stop() {
  trap - EXIT INT TERM HUP
  [[ -n "$app_pid" ]] && kill "$app_pid" 2>/dev/null || true
  [[ -n "$sim_pid" ]] && kill "$sim_pid" 2>/dev/null || true
  [[ -n "$app_pid" ]] && wait "$app_pid" 2>/dev/null || true
  [[ -n "$sim_pid" ]] && wait "$sim_pid" 2>/dev/null || true
  rm -f "$control" "$link"
}
trap stop EXIT
trap 'stop; exit 130' INT
trap 'stop; exit 143' TERM
trap 'stop; exit 129' HUP

rm -f "$control" "$link"
mkfifo "$control"
# Opened for reading and writing, the pipe never reaches its end when one writer is done.
exec 3<>"$control"

say "starting interface-sim $* (log: $run/interface-sim.log)"
"$bin/interface-sim" --link "$link" "$@" <&3 >/dev/null 2>"$run/interface-sim.log" &
sim_pid=$!
exec 3>&-
for _ in $(seq 100); do
  [[ -e "$link" ]] && break
  if ! kill -0 "$sim_pid" 2>/dev/null; then
    wait "$sim_pid" || true
    sim_pid=""
    say "interface-sim did not start:"
    cat "$run/interface-sim.log" >&2
    exit 1
  fi
  sleep 0.1
done
[[ -e "$link" ]] || { say "interface-sim made no device in 10 s"; exit 1; }

data=${XDG_DATA_HOME:-$HOME/.local/share}/pacemaker-programmer/LogFiles
say "per-implant files go to $data (another XDG_DATA_HOME keeps them apart)"
say "simulator controls: echo \"key interrogate\" > $control"
say "starting pacemaker-programmer on $link (log: $run/programmer.log)"
PROGRAMMER_PORT=$link "$bin/pacemaker-programmer" 2>"$run/programmer.log" &
app_pid=$!
# `wait` returns early on a signal, so the traps above run at once.
status=0
wait "$app_pid" || status=$?
app_pid=""
say "pacemaker-programmer ended ($status); stopping interface-sim"
exit "$status"
