#!/usr/bin/env bash
# `wendrix /autohide` on sway against the reference (one GET_TREE and one command string that
# moves the same windows to the scratchpad, the least a client must do: two swaymsg
# processes), hiding the same TITLES of WINDOWS XWayland windows, alternately in one run on a
# private headless sway (tests/desktop/sway-session.sh). Each side is timed from process
# start to end, and the program's side is checked to have hidden exactly TITLES windows.
# Prints each round and the medians; the goal is the program within 2 times the reference.
#
#   cmake --preset linux && cmake --build build/linux
#   bench/sway_autohide_bench.sh        # or BUILD_DIR=... WINDOWS=500 TITLES=50 RUNS=7 ...
set -euo pipefail
bench_name=sway_autohide_bench

if [ -z "${SWAY_BENCH_DESKTOP:-}" ]; then
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  build=${BUILD_DIR:-$root/build/linux}
  source "$root/bench/common.sh"
  bench_require_built "$build/wendrix" "$build/tests/desktop/wendrix_x11_client"
  bench_require_tools sway swaymsg python3
  exec bash "$root/tests/desktop/sway-session.sh" --with "$build/wendrix" \
    --with "$build/tests/desktop/wendrix_x11_client" --with "$0" -- \
    env SWAY_BENCH_DESKTOP=1 WINDOWS="${WINDOWS:-100}" TITLES="${TITLES:-50}" RUNS="${RUNS:-5}" \
    sh -c 'exec bash "$WENDRIX_TEST_BIN/$1"' sh "$(basename "$0")"
fi

bin=$WENDRIX_TEST_BIN
work=$(mktemp -d "${TMPDIR:-/tmp}/wendrix-sway-bench.XXXXXX")
client_pid=
# Run inside the session from a copy of this script: what bench/common.sh would clean up.
trap 'kill "$client_pid" 2>/dev/null || true; rm -rf "$work"' EXIT
cp "$bin/wendrix" "$work/"
{
  echo "[AutoHide]"
  for i in $(seq 1 "$TITLES"); do echo "Program$i=Bench $i"; done
} | sed 's/$/\r/' >"$work/wendrix.INI"

"$bin/wendrix_x11_client" --count "$WINDOWS" --prefix Bench >/dev/null 2>&1 &
client_pid=$!
count_named() { swaymsg -t get_tree | grep -c '"name": "Bench ' || true; }
for _ in $(seq 300); do [ "$(count_named)" -ge "$WINDOWS" ] && break; sleep 0.2; done
sleep 1  # sway done tiling

reference=""
for i in $(seq 1 "$TITLES"); do reference+="[title=\"^Bench $i\$\"] move scratchpad; "; done
hidden() {
  swaymsg -t get_tree | python3 -c '
import json, sys
def walk(n):
    if n.get("name") == "__i3_scratch": return len(n.get("floating_nodes", []))
    return sum(walk(c) for c in n.get("nodes", []))
print(walk(json.load(sys.stdin)))'
}
back() { swaymsg -q '[title="^Bench "] move container to workspace 1'; sleep 0.5; }
ms() { local s e; s=$(date +%s%N); "$@" >/dev/null 2>&1 || true; e=$(date +%s%N); echo $(((e - s) / 1000000)); }

programs=() references=()
for round in $(seq 1 "$RUNS"); do
  p=$(ms "$work/wendrix" /autohide)
  n=$(hidden)
  [ "$n" -eq "$TITLES" ] || { echo "$bench_name: the program hid $n windows, not $TITLES" >&2; exit 1; }
  back
  r=$(ms sh -c "swaymsg -t get_tree >/dev/null && swaymsg '$reference'")
  back
  programs+=("$p") references+=("$r")
  echo "round $round: wendrix /autohide $p ms, reference $r ms"
done
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
mp=$(median "${programs[@]}") mr=$(median "${references[@]}")
echo "median: wendrix /autohide $mp ms, reference $mr ms ($TITLES titles among $WINDOWS windows)"
