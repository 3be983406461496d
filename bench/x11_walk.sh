#!/usr/bin/env bash
# The walk of the top-level windows against the reference walk (bench/reference/), wmctrl and
# xdotool, at 100, 1000 and 5000 windows, each on a fresh virtual desktop (Xvfb and openbox).
# Ends with the table and the growth from the second count to the last, ours against the
# reference's. Needs a build with WENDRIX_BENCH=ON:
#   cmake --preset bench && cmake --build build/bench
#   bench/x11_walk.sh                       # or BUILD_DIR=... WINDOWS="100 1000 5000" bench/x11_walk.sh
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$root/build/bench}
bench=$build/bench/wendrix_x11_walk_bench
client=$build/tests/desktop/wendrix_x11_client
bench_name=x11_walk
source "$root/bench/common.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/wendrix-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
bench_fast_openbox "$work"
bench_require_built "$bench" "$client"
bench_require_tools wmctrl xdotool

results=()
for n in ${WINDOWS:-100 1000 5000}; do
  # The bench waits until the window manager has taken every window.
  out=$(bash "$root/tests/desktop/x11-session.sh" --no-panel -- bash -c '
    "$1" --count "$2" --prefix "bench window" >/dev/null &
    "$3" --windows "$2" ${RUNS:+--runs $RUNS}' _ "$client" "$n" "$bench")
  grep -v '^RESULT ' <<<"$out"
  results+=("$(grep '^RESULT ' <<<"$out")")
done

printf '%s\n' "${results[@]}" | awk '
  { n[NR] = $2; ours[NR] = $3; ref[NR] = $4; wm[NR] = $5; xd[NR] = $6 }
  END {
    print ""
    print "| windows | wendrix | reference | wendrix / reference | wmctrl -l | xdotool search --name . |"
    print "|---|---|---|---|---|---|"
    for (i = 1; i <= NR; i++)
      printf "| %d | %.1f ms | %.1f ms | %.2fx | %.0f ms (%.1fx) | %.0f ms (%.0fx) |\n",
             n[i], ours[i], ref[i], ours[i] / ref[i], wm[i], wm[i] / ours[i], xd[i], xd[i] / ours[i]
    if (NR >= 2) {
      a = NR - 1; b = NR
      go = ours[b] / ours[a]; gr = ref[b] / ref[a]
      printf "growth %d -> %d windows: wendrix %.2fx, reference %.2fx, ratio %.2f (goal 1.2 at most)\n",
             n[a], n[b], go, gr, go / gr
    }
  }'
