#!/usr/bin/env bash
# Configures and builds into build/ (or $PM_BUILD_DIR). Extra arguments go to cmake; the targets
# in $PM_TARGETS (blank-separated) are built instead of everything.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${PM_BUILD_DIR:-$root/build}
# The compiler cache hashes paths below the checkout relative to it, and not the build folder, so a
# fresh clone in another folder reuses the objects of an earlier build of the same sources with
# the same compiler and flags, when both used the same cache folder (CCACHE_DIR). Its size holds
# the plain, sanitizer and fuzz builds together.
# The test programs' precompiled headers are known to it by checksum (see tests/pch).
export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=true CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-12G}
# A miss compiles without running the preprocessor first (depend mode: the compiler's own list of
# headers keys the result), and a header whose size and time are those recorded is taken as read
# before rather than hashed again: a hit then costs a twentieth of what it did, a miss a tenth less.
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime,file_stat_matches
export CCACHE_PCH_EXTSUM=true CCACHE_DEPEND=true
# clang compiles this code in less than half the time GCC takes (the test programs in a third),
# and the fuzz build needs it anyway (scripts/deps.sh installs it). CC and CXX choose another
# compiler; a build folder keeps the compiler it was first configured with.
if [[ -z ${CXX:-} ]] && command -v clang++ >/dev/null; then
  export CC=clang CXX=clang++
fi
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="${PM_BUILD_TYPE:-RelWithDebInfo}" "${launcher[@]}" "$@" >/dev/null
read -r -a targets <<<"${PM_TARGETS:-}"
cmake --build "$dir" -j "${PM_JOBS:-$(nproc)}" ${targets[@]+--target "${targets[@]}"}
