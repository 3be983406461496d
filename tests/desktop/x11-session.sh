#!/usr/bin/env bash
# Runs a command on a private virtual desktop: an Xvfb display of its own (a free display
# number, no TCP), the openbox window manager and a tint2 panel. The command gets DISPLAY and
# WENDRIX_TEST_DISPLAY set to that display; everything started here is torn down when the
# command ends, fails or is interrupted. The caller's own DISPLAY is never used.
#
#   tests/desktop/x11-session.sh [--no-panel] [--screen WxHxD] [--] command [args...]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

panel=1
screen=1280x1024x24
while [ $# -gt 0 ]; do
  case "$1" in
    --no-panel) panel=0; shift ;;
    --screen) screen=$2; shift 2 ;;
    --) shift; break ;;
    -*) echo "x11-session: unknown option $1" >&2; exit 2 ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || { echo "usage: x11-session.sh [--no-panel] [--screen WxHxD] [--] command [args...]" >&2; exit 2; }

for tool in Xvfb openbox xprop; do
  command -v "$tool" >/dev/null || { echo "x11-session: $tool is missing (see tools/packages/x11.txt)" >&2; exit 1; }
done
[ $panel = 0 ] || command -v tint2 >/dev/null || { echo "x11-session: tint2 is missing" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/wendrix-x11.XXXXXX")
pids=()
command_pid=
cleanup() {
  local rc=$? i
  trap - EXIT INT TERM
  # The command with everything it started, then the desktop.
  [ -z "$command_pid" ] || kill -TERM -- "-$command_pid" 2>/dev/null || true
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do wait "${pids[i]}" 2>/dev/null || true; done
  rm -rf "$work"
  exit "$rc"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Waits up to $1 tenths of a second for the command after it to succeed.
wait_for() {
  local tenths=$1 i; shift
  for ((i = 0; i < tenths; i++)); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
  return 1
}

unset DISPLAY WAYLAND_DISPLAY XAUTHORITY
# Xvfb picks a free display number itself and writes it to the descriptor. -noreset: a
# server resets when its last client leaves and drops the connections being made meanwhile
# (the first xprop below, done before openbox had connected, cost openbox its connection).
exec {numfd}>"$work/display"
Xvfb -displayfd "$numfd" -noreset -nolisten tcp -screen 0 "$screen" >"$work/xvfb.log" 2>&1 &
pids+=($!)
exec {numfd}>&-
wait_for 100 grep -q '[0-9]' "$work/display" || { cat "$work/xvfb.log" >&2; echo "x11-session: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(tr -dc 0-9 <"$work/display")"
export WENDRIX_TEST_DISPLAY=$DISPLAY

# The desktop's own settings, not the user's.
export XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
wait_for 100 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' ||
  { cat "$work/openbox.log" >&2; echo "x11-session: openbox did not start" >&2; exit 1; }

if [ $panel = 1 ]; then
  tint2 -c "$here/tint2rc" >"$work/tint2.log" 2>&1 &
  pids+=($!)
  # The panel is up once the window manager lists it.
  wait_for 100 sh -c 'for w in $(xprop -root _NET_CLIENT_LIST | grep -o "0x[0-9a-f]*"); do
      xprop -id "$w" _NET_WM_WINDOW_TYPE | grep -q DOCK && exit 0; done; exit 1' ||
    { cat "$work/tint2.log" >&2; echo "x11-session: tint2 did not start" >&2; exit 1; }
fi

# In a process group of its own, so that whatever it leaves running goes with it.
setsid "$@" &
command_pid=$!
pids+=("$command_pid")
wait "$command_pid"
