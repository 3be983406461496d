#!/usr/bin/env bash
# Start-up cost: wendrix against the floor, a Qt Widgets program that shows one empty window
# (bench/startup/floor.cpp), in one run on one private virtual desktop (Xvfb, openbox, a
# tint2 panel) with WINDOWS ordinary client windows open for wendrix to list. Each start is
# timed by bench/startup/wendrix_startup_probe from process start until the main window is
# shown (viewable, with its frame), which wendrix does only after its load sequence has built
# the list; the resident memory (VmRSS) is read at that moment. The two alternate, after one
# warm-up start each; the medians of RUNS starts are compared.
# Goal: at most 1.3 times the floor's time and at most 10 MB above its memory; the script
# ends with status 1 when either is missed.
#
#   cmake --preset bench && cmake --build build/bench
#   bench/startup_bench.sh      # or BUILD_DIR=... RUNS=15 WINDOWS=20 bench/startup_bench.sh
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$root/build/bench}
program=$build/wendrix
floor=$build/bench/startup/wendrix_startup_floor
probe=$build/bench/startup/wendrix_startup_probe
client=$build/tests/desktop/wendrix_x11_client

if [ -z "${STARTUP_BENCH_DESKTOP:-}" ]; then
  for f in "$program" "$floor" "$probe" "$client"; do
    [ -x "$f" ] || { echo "startup_bench: $f is missing; build with WENDRIX_BENCH=ON (cmake --preset bench)" >&2; exit 1; }
  done
  # On a private virtual desktop: never on the caller's display.
  STARTUP_BENCH_DESKTOP=1 exec bash "$root/tests/desktop/x11-session.sh" -- bash "$0" "$@"
fi

runs=${RUNS:-11}
windows=${WINDOWS:-20}
work=$(mktemp -d "${TMPDIR:-/tmp}/wendrix-startup-bench.XXXXXX")
client_pid=
cleanup() {
  [ -z "$client_pid" ] || { kill "$client_pid" 2>/dev/null; wait "$client_pid" 2>/dev/null; } || true
  rm -rf "$work"
}
trap cleanup EXIT

# A desktop with something to list, all managed before anything is timed.
"$client" --count "$windows" --prefix "Startup Bench Window" >"$work/client.out" &
client_pid=$!
for ((i = 0; i < 100; i++)); do
  [ "$(wmctrl -l | grep -c 'Startup Bench Window')" -ge "$windows" ] && break
  sleep 0.1
done
sleep 0.5

# A copy of the program, so that it starts from the default settings: its settings file,
# beside it, is not there (and a start ended by the probe writes none).
cp "$program" "$work/wendrix"

median() { printf '%s\n' "$@" | sort -n | sed -n "$(( ($# + 1) / 2 ))p"; }
floor_ms=() floor_kb=() program_ms=() program_kb=()
for ((r = 0; r <= runs; r++)); do
  read -r f_ms f_kb < <("$probe" "Startup Floor" "$floor" "Startup Floor")
  read -r p_ms p_kb < <("$probe" "Ketravo Wendrix" "$work/wendrix")
  [ -n "${f_ms:-}" ] && [ -n "${p_ms:-}" ] || { echo "startup_bench: a start was not measured" >&2; exit 1; }
  [ "$r" -eq 0 ] && continue   # the warm-up
  floor_ms+=("$f_ms") floor_kb+=("$f_kb") program_ms+=("$p_ms") program_kb+=("$p_kb")
  f_ms= p_ms=
done

fm=$(median "${floor_ms[@]}") fk=$(median "${floor_kb[@]}")
pm=$(median "${program_ms[@]}") pk=$(median "${program_kb[@]}")
echo "Start-up until the main window is shown, median of $runs (Xvfb, openbox, tint2, $windows client windows)"
awk -v fm="$fm" -v fk="$fk" -v pm="$pm" -v pk="$pk" 'BEGIN {
  printf "  %-34s %9s %10s\n", "", "time", "VmRSS"
  printf "  %-34s %6.1f ms %7.1f MB\n", "floor (Qt Widgets, one window)", fm, fk / 1024
  printf "  %-34s %6.1f ms %7.1f MB\n", "wendrix (list built)", pm, pk / 1024
  ratio = pm / fm; extra = (pk - fk) / 1024
  time_met = ratio <= 1.3; memory_met = extra <= 10
  printf "  time %.2fx the floor (goal 1.3x): %s\n", ratio, (time_met ? "met" : "MISSED")
  printf "  memory %+.1f MB over the floor (goal 10 MB): %s\n", extra, (memory_met ? "met" : "MISSED")
  exit (time_met && memory_met ? 0 : 1)
}'
