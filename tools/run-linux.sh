#!/usr/bin/env bash
# Starts wendrix (./dev run): on this desktop when $DISPLAY answers; otherwise on a virtual one
# (Xvfb, openbox, a tint2 panel and a few ordinary windows), with a screenshot of it written
# to a file, until interrupted (Ctrl+C), which tears the virtual desktop down.
#
#   bash tools/run-linux.sh path/to/wendrix [args...]
#   WENDRIX_SCREENSHOT=file.png   where the screenshot goes (default: build/wendrix-desktop.png)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
[ $# -ge 1 ] || { echo "usage: run-linux.sh path/to/wendrix [args...]" >&2; exit 2; }
wendrix=$1
shift

if [ -n "${DISPLAY:-}" ] && xprop -root -display "$DISPLAY" _NET_SUPPORTED >/dev/null 2>&1; then
  exec "$wendrix" "$@"
fi

shot=${WENDRIX_SCREENSHOT:-$root/build/wendrix-desktop.png}
mkdir -p "$(dirname "$shot")"
echo "No X display here: starting a virtual desktop."
# Runs on the virtual desktop: ordinary windows, wendrix, a screenshot, then waits.
desktop_session() {
  local wendrix=$1 shot=$2 app
  shift 2
  for app in "xterm -geometry 80x24+40+40" "xclock -geometry 160x160+620+60" "xeyes -geometry 160x100+620+260"; do
    command -v "${app%% *}" >/dev/null && $app &
  done
  sleep 1  # so that the windows are there when wendrix builds its list
  local pid=
  if [ -x "$wendrix" ]; then
    "$wendrix" "$@" &
    pid=$!
  else
    echo "run-linux: $wendrix is not built; the desktop runs without it." >&2
  fi
  sleep 3
  if import -window root "$shot" 2>/dev/null || { xwd -root -silent | convert xwd:- "$shot"; } 2>/dev/null; then
    echo "Screenshot of the virtual desktop ($DISPLAY): $shot"
  else
    echo "run-linux: no screenshot (imagemagick missing?)" >&2
  fi
  echo "Running; press Ctrl+C to stop."
  if [ -n "$pid" ]; then
    local rc=0
    wait "$pid" || rc=$?
    echo "wendrix ended (status $rc); the desktop stays until Ctrl+C."
  fi
  sleep infinity
}
export -f desktop_session
exec bash "$root/tests/desktop/x11-session.sh" -- bash -c 'desktop_session "$@"' _ "$wendrix" "$shot" "$@"
