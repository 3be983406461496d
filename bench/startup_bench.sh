#!/usr/bin/env bash
# Start-up cost: wendrix against the floor, a Qt Widgets program that shows one empty window
# (bench/startup/floor.cpp), in one run on one private virtual desktop (Xvfb, openbox, a
# tint2 panel) with WINDOWS ordinary client windows open for wendrix to list. Each start is
# timed by bench/startup/wendrix_startup_probe from process start until the main window is
# shown (viewable, with its frame), which wendrix does only after its load sequence has built
# the list; the resident memory (VmRSS) is read at that moment. A third program, the floor
# with wendrix's widgets made in plain Qt (floor --widgets), tells Qt's share from ours. The
# three alternate, after one warm-up start each; the medians of RUNS starts are compared.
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
bench_name=startup_bench
source "$root/bench/common.sh"

if [ -z "${STARTUP_BENCH_DESKTOP:-}" ]; then
  bench_require_built "$program" "$floor" "$probe" "$client"
  # On a private virtual desktop: never on the caller's display.
  STARTUP_BENCH_DESKTOP=1 exec bash "$root/tests/desktop/x11-session.sh" -- bash "$0" "$@"
fi

runs=${RUNS:-11}
windows=${WINDOWS:-20}
work=$(mktemp -d "${TMPDIR:-/tmp}/wendrix-startup-bench.XXXXXX")
client_pid=
trap bench_cleanup EXIT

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
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"

median() { printf '%s\n' "$@" | sort -n | sed -n "$(( ($# + 1) / 2 ))p"; }
declare -A ms kb
names=(floor widgets wendrix)
for ((r = 0; r <= runs; r++)); do
  for name in "${names[@]}"; do
    case $name in
      floor) command=("$probe" "Startup Floor" "$floor" "Startup Floor") ;;
      widgets) command=("$probe" "Startup Widgets" "$floor" --widgets "Startup Widgets") ;;
      wendrix) command=("$probe" "Ketravo Wendrix" "$work/wendrix") ;;
    esac
    out=$("${command[@]}") || { echo "startup_bench: $name: a start was not measured" >&2; exit 1; }
    [ "$r" -eq 0 ] && continue   # the warm-up
    ms[$name]+="${out% *} " kb[$name]+="${out#* } "
  done
done

row() {  # name, label
  # shellcheck disable=SC2086
  printf '  %-44s %7.1f ms %7.1f MB\n' "$2" "$(median ${ms[$1]})" "$(awk -v k="$(median ${kb[$1]})" 'BEGIN {print k / 1024}')"
}
echo "Start-up until the main window is shown, median of $runs (Xvfb, openbox, tint2, $windows client windows)"
row floor "floor (Qt Widgets, one empty window)"
row widgets "floor --widgets (the same widgets, plain Qt)"
row wendrix "wendrix (list built)"
# shellcheck disable=SC2086
awk -v fm="$(median ${ms[floor]})" -v fk="$(median ${kb[floor]})" -v wm="$(median ${ms[widgets]})" \
    -v wk="$(median ${kb[widgets]})" -v pm="$(median ${ms[wendrix]})" -v pk="$(median ${kb[wendrix]})" 'BEGIN {
  ratio = pm / fm; extra = (pk - fk) / 1024
  time_met = ratio <= 1.3; memory_met = extra <= 10
  printf "  time %.2fx the floor (goal 1.3x): %s; %.2fx the same widgets in plain Qt\n", ratio, (time_met ? "met" : "MISSED"), pm / wm
  printf "  memory %+.1f MB over the floor (goal 10 MB): %s; %+.1f MB over the same widgets\n", extra, (memory_met ? "met" : "MISSED"), (pk - wk) / 1024
  exit (time_met && memory_met ? 0 : 1)
}'
