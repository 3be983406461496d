#!/usr/bin/env bash
# The AutoHide pass against the reference (bench/reference/: one walk and one batch of
# withdraws, the least an X11 client must do) and a shell loop of xdotool: all hide the same
# 50 titles among 1000 windows, on a fresh virtual desktop of their own (Xvfb and openbox), in
# one run. Each side is timed from process start to end, and checked to have hidden exactly
# those windows. Goals: the pass within 2 times the reference, and at least 10 times faster
# than the loop; the script ends with status 1 when one is missed. SKIP_XDOTOOL=1 leaves the
# loop out (it takes minutes).
#
#   cmake --preset bench && cmake --build build/bench
#   bench/autohide_bench.sh     # or BUILD_DIR=... WINDOWS=1000 TITLES=50 RUNS=3 bench/autohide_bench.sh
#
# The pass is bench/autohide/wendrix_autohide_pass (the program's start-up and AutoHide pass
# with the headless toolkit); when the build holds the program itself with its toolkit, a copy
# of `wendrix /autohide` beside the same settings file is timed too. The xdotool loop runs
# once: it is the slow side (seconds per search on a desktop this size).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$root/build/bench}
pass=$build/bench/autohide/wendrix_autohide_pass
reference=$build/bench/reference/wendrix_x11_reference_hide
client=$build/tests/desktop/wendrix_x11_client
program=$build/wendrix
bench_name=autohide_bench
source "$root/bench/common.sh"

if [ -z "${AUTOHIDE_BENCH_DESKTOP:-}" ]; then
  bench_require_built "$pass" "$client" "$reference"
  bench_require_tools wmctrl xdotool
  # Again, on a private virtual desktop: never on the caller's display.
  AUTOHIDE_BENCH_DESKTOP=1 exec bash "$root/tests/desktop/x11-session.sh" --no-panel -- bash "$0" "$@"
fi

windows=${WINDOWS:-1000}
count=${TITLES:-50}
runs=${RUNS:-3}
work=$(mktemp -d "${TMPDIR:-/tmp}/wendrix-autohide-bench.XXXXXX")
client_pid=
trap bench_cleanup EXIT

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
managed() { wmctrl -l 2>/dev/null | wc -l; }
at_most() { [ "$(managed)" -le "$1" ]; }
at_least() { [ "$(managed)" -ge "$1" ]; }
all_viewable() { [ "$(xdotool search --onlyvisible --name '^Bench Window ' 2>/dev/null | wc -l)" -ge "$windows" ]; }
wait_until() {  # tenths of a second, then a test
  local tenths=$1 i; shift
  for ((i = 0; i < tenths; i++)); do "$@" && return 0; sleep 0.1; done
  return 1
}

# A fresh set of windows "Bench Window 1" ... "Bench Window N", all managed by the window
# manager before anything is timed.
open_windows() {
  if [ -n "$client_pid" ]; then
    kill "$client_pid" 2>/dev/null || true
    wait "$client_pid" 2>/dev/null || true
    wait_until 300 at_most 0 || { echo "autohide_bench: old windows stay" >&2; exit 1; }
  fi
  "$client" --count "$windows" --prefix "Bench Window" >"$work/client.out" &
  client_pid=$!
  wait_until 600 at_least "$windows" || { echo "autohide_bench: windows did not open" >&2; exit 1; }
  # Listed as clients before openbox has mapped every frame: a window unmapped before that
  # would be mapped again. Wait until every one is on screen.
  wait_until 600 all_viewable || { echo "autohide_bench: windows did not show" >&2; exit 1; }
}

# The titles to hide, spread over the desktop's windows, and the settings file naming them.
titles=()
step=$(( windows / count ))
for ((i = 1; i <= count; i++)); do titles+=("Bench Window $(( i * step ))"); done
{
  echo "[AutoHide]"
  for ((i = 1; i <= count; i++)); do echo "Program$i=${titles[i-1]}"; done
} >"$work/wendrix.INI"

# Times one command into $elapsed (ms) and checks that it hid exactly the listed windows;
# status 1 when the command failed.
elapsed=0
timed() {
  local t0 t1 left
  open_windows
  t0=$(now_ms)
  "$@" >"$work/out.txt" 2>&1 || return 1
  t1=$(now_ms)
  elapsed=$(( t1 - t0 ))
  wait_until 100 at_most $(( windows - count )) || true
  left=$(managed)
  [ "$left" -eq $(( windows - count )) ] ||
    { echo "autohide_bench: $1 left $left of $windows windows, expected $(( windows - count ))" >&2; exit 1; }
}
fail() { cat "$work/out.txt" >&2; echo "autohide_bench: $1 failed" >&2; exit 1; }
median() { printf '%s\n' "$@" | sort -n | sed -n "$(( ($# + 1) / 2 ))p"; }

xdotool_loop() {
  local t
  for t in "${titles[@]}"; do xdotool search --name "^$t\$" windowunmap; done
}

pass_ms=()
reference_ms=()
for ((r = 0; r < runs; r++)); do  # in turns
  timed "$pass" "$work" || fail "$pass"
  pass_ms+=("$elapsed")
  timed "$reference" "${titles[@]}" || fail "$reference"
  reference_ms+=("$elapsed")
done
pass_median=$(median "${pass_ms[@]}")
reference_median=$(median "${reference_ms[@]}")

program_line=
if [ -x "$program" ]; then
  cp "$program" "$work/wendrix"
  if timed "$work/wendrix" /autohide; then
    program_line=$(printf '  %-52s %8d ms' "wendrix /autohide (the program)" "$elapsed")
  else
    program_line="  wendrix /autohide: not timed ($(head -n 1 "$work/out.txt"))"
  fi
fi

loop_ms=0
if [ -z "${SKIP_XDOTOOL:-}" ]; then
  timed xdotool_loop || fail "the xdotool loop"
  loop_ms=$elapsed
fi

echo "AutoHide: $count titles among $windows windows (Xvfb, openbox)"
printf '  %-52s %8d ms  (median of %d: %s)\n' "AutoHide pass (wendrix_autohide_pass)" "$pass_median" "$runs" "${pass_ms[*]}"
[ -z "$program_line" ] || echo "$program_line"
printf '  %-52s %8d ms  (median of %d: %s)\n' "reference: one walk, one batch of withdraws" "$reference_median" "$runs" "${reference_ms[*]}"
[ "$loop_ms" -eq 0 ] || printf '  %-52s %8d ms\n' "shell loop: xdotool search --name ^T\$ windowunmap" "$loop_ms"
awk -v pass="$pass_median" -v ref="$reference_median" -v loop="$loop_ms" 'BEGIN {
  p = (pass > 0 ? pass : 1)
  toRef = pass / (ref > 0 ? ref : 1)
  met = toRef <= 2
  printf "  pass / reference %.2fx (goal 2x at most): %s\n", toRef, (met ? "met" : "MISSED")
  if (loop > 0) {
    ratio = loop / p
    printf "  speed-up over the loop %.1fx (goal 10x): %s\n", ratio, (ratio >= 10 ? "met" : "MISSED")
    met = met && ratio >= 10
  }
  exit (met ? 0 : 1)
}'
