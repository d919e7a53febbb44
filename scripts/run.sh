#!/usr/bin/env bash
# Builds the application and starts it against the simulated programming interface.
# Arguments go to interface-sim (for example --family 28 --serial 4660).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
"$root/scripts/build.sh"
bin=${PM_BUILD_DIR:-$root/build}/bin
link=$(mktemp -u /tmp/pm-interface.XXXXXX)
sim_pid=""
if [[ -x "$bin/interface-sim" ]]; then
  "$bin/interface-sim" --link "$link" "$@" 2>/tmp/interface-sim.log >/dev/null &
  sim_pid=$!
  for _ in $(seq 50); do [[ -e "$link" ]] && break; sleep 0.1; done
  export PROGRAMMER_PORT=$link
fi
trap '[[ -n "$sim_pid" ]] && kill "$sim_pid" 2>/dev/null; rm -f "$link"' EXIT
"$bin/pacemaker-programmer"
