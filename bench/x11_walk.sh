#!/usr/bin/env bash
# The walk of the top-level windows against wmctrl and xdotool, at 100 and 1000 windows, each
# on a fresh virtual desktop (Xvfb and openbox). Needs a build with WENDRIX_BENCH=ON:
#   cmake --preset bench && cmake --build build/bench
#   bench/x11_walk.sh                       # or BUILD_DIR=... WINDOWS="100 500 1000" bench/x11_walk.sh
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$root/build/bench}
bench=$build/bench/wendrix_x11_walk_bench
client=$build/tests/desktop/wendrix_x11_client
bench_name=x11_walk
source "$root/bench/common.sh"
bench_require_built "$bench" "$client"
bench_require_tools wmctrl xdotool

for n in ${WINDOWS:-100 1000}; do
  bash "$root/tests/desktop/x11-session.sh" --no-panel -- bash -c '
    "$1" --count "$2" --prefix "bench window" >/dev/null &
    "$3" --windows "$2"' _ "$client" "$n" "$bench"
done
