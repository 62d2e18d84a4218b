#!/usr/bin/env bash
# Configures and builds into BUILD_DIR (default build/); extra arguments go to cmake's configure step.
# Usage: build.sh [-j JOBS] [CMAKE_ARGUMENT...]; the job count defaults to JOBS, else every core.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}
jobs=${JOBS:-$(nproc)}
case "${1:-}" in
-j) jobs=${2:?"-j needs a job count"}; shift 2 ;;
-j*) jobs=${1#-j}; shift ;;
esac
case "$jobs" in
'' | *[!0-9]* | 0) echo "build.sh: the job count must be a whole number above 0, not '$jobs'" >&2; exit 64 ;;
esac
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} "$@" >/dev/null
cmake --build "$build" -j"$jobs"
