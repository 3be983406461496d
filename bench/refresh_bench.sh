#!/usr/bin/env bash
# F5 in the main window (Qt renderer) at 5000 windows against the reference walk and plain
# Qt's refill of the same titles, on a fresh virtual desktop (Xvfb and openbox).
#   cmake --preset bench && cmake --build build/bench
#   bench/refresh_bench.sh                  # or BUILD_DIR=... WINDOWS=5000 RUNS=9 bench/refresh_bench.sh
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$root/build/bench}
bench=$build/bench/refresh/wendrix_refresh_bench
client=$build/tests/desktop/wendrix_x11_client
bench_name=refresh_bench
source "$root/bench/common.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/wendrix-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
bench_fast_openbox "$work"
bench_require_built "$bench" "$client"
n=${WINDOWS:-5000}
bash "$root/tests/desktop/x11-session.sh" --no-panel -- bash -c '
  "$1" --count "$2" --prefix "bench window" >/dev/null &
  "$3" --windows "$2" --runs "${RUNS:-9}"' _ "$client" "$n" "$bench"
