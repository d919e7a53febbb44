#!/usr/bin/env bash
# Runs shard K of N of a QtTest program: every N-th of its test functions and data rows, so that
# one long table spreads over ctest's parallel jobs. Usage: qtest_shard.sh PROGRAM K N
set -euo pipefail
exe=$1 k=$2 n=$3
listing=$("$exe" -datatags 2>/dev/null)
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
