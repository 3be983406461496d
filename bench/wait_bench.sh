#!/usr/bin/env bash
# The delay of --wait: from a window's appearing (its client maps it) to its being hidden by
# `wendrix --hide --wait` that was waiting for it, on a private virtual desktop (Xvfb and
# openbox). Each run starts the command, opens the window one to two seconds later, and times from the
# client's "ready" (its window mapped) to the end of the command (the hide carried out). Goal: under 0.5 s each time; the script ends
# with status 1 when one run misses it.
#
#   cmake --build build/linux && bench/wait_bench.sh     # or BUILD_DIR=... RUNS=10
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$root/build/linux}
program=$build/wendrix
client=$build/tests/desktop/wendrix_x11_client
bench_name=wait_bench
source "$root/bench/common.sh"

if [ -z "${WAIT_BENCH_DESKTOP:-}" ]; then
  bench_require_built "$program" "$client"
  bench_require_tools xwininfo
  WAIT_BENCH_DESKTOP=1 exec bash "$root/tests/desktop/x11-session.sh" --no-panel -- bash "$0" "$@"
fi

runs=${RUNS:-5}
work=$(mktemp -d "${TMPDIR:-/tmp}/wendrix-wait-bench.XXXXXX")
client_pid=
trap bench_cleanup EXIT
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

worst=0
delays=()
for ((run = 1; run <= runs; run++)); do
  title="Wait Bench Window $run"
  "$program" --hide --wait 20 "$title" >"$work/out" 2>"$work/err" &
  waiter=$!
  # At a time that falls anywhere within the command's round of looking.
  sleep "1.$(printf %03d $((RANDOM % 1000)))"
  "$client" --title "$title" >"$work/client.out" &
  client_pid=$!
  # The window has appeared once its client has mapped it and says "ready"; it is hidden by
  # the time the command has ended (it ends once the server has carried the hide out).
  until grep -q '^ready 0x' "$work/client.out" 2>/dev/null; do sleep 0.002; done
  appeared=$(now_ms)
  while kill -0 "$waiter" 2>/dev/null; do
    [ $(( $(now_ms) - appeared )) -lt 10000 ] || { echo "$bench_name: run $run: the window was never hidden" >&2; exit 1; }
    sleep 0.002
  done
  delay=$(( $(now_ms) - appeared ))
  wait "$waiter" || { cat "$work/err" >&2; echo "$bench_name: run $run: the command failed" >&2; exit 1; }
  id=$(awk '{print $2; exit}' "$work/client.out")
  xwininfo -id "$id" | grep -q IsUnMapped || { echo "$bench_name: run $run: the window is still shown" >&2; exit 1; }
  kill "$client_pid" 2>/dev/null || true
  wait "$client_pid" 2>/dev/null || true
  client_pid=
  delays+=("$delay")
  [ "$delay" -le "$worst" ] || worst=$delay
done
echo "$bench_name: appearing to hidden, $runs runs: ${delays[*]} ms; the longest $worst ms (goal: under 500 ms)"
[ "$worst" -lt 500 ]
