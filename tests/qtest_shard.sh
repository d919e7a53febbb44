#!/usr/bin/env bash
# Runs shard K of N of a QtTest program: every N-th of its test functions and data rows, so that
# one long table spreads over ctest's parallel jobs. Usage: qtest_shard.sh PROGRAM K N
set -euo pipefail
exe=$1 k=$2 n=$3
# The list of functions and rows is the same for every shard: the first shard to need it writes
# it beside the program (one file per program and test environment), the others read it, and a
# rebuilt program lists itself again. Listing runs no test, so it skips the leak check at exit.
env_sum=$({ env | grep -E '^(PM_|QT_)' || true; } | LC_ALL=C sort | cksum | cut -d' ' -f1)
listed=$exe.datatags.$env_sum
if [[ -s $listed && $listed -nt $exe ]]; then
  listing=$(<"$listed")
else
  listing=$(ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" "$exe" -datatags 2>/dev/null)
  if [[ -n $listing ]]; then
    tmp=$(mktemp "$listed.XXXXXX")
    printf '%s\n' "$listing" >"$tmp"
    mv -f "$tmp" "$listed"
  fi
fi
args=()
i=0
while IFS= read -r line; do
  [[ -n $line ]] || continue
  read -r _ function tag <<<"$line"
  if ((i++ % n == k)); then
    args+=("$function${tag:+:$tag}")
  fi
done <<<"$listing"
((i > 0)) || { echo "$exe lists no tests" >&2; exit 1; }
((${#args[@]} > 0)) || { echo "shard $k of $n: nothing to run"; exit 0; }
exec "$exe" "${args[@]}"
