#!/usr/bin/env bash
# Runs a command on a private headless sway desktop: sway with its headless backend and
# software rendering, XWayland, one output of 1280x800 and a bar, in a runtime folder of its
# own. Compositors refuse to run as root: as root, sway, its clients and the command run as
# the test user wendrix-sway (created when missing); otherwise as the caller. The command
# gets WAYLAND_DISPLAY, SWAYSOCK, DISPLAY (XWayland) and WENDRIX_TEST_BIN (a folder holding a
# copy of each --with file, readable by the test user); everything started here is torn down
# when the command ends, fails or is interrupted. The caller's own desktop is never used.
#
#   tests/desktop/sway-session.sh [--with FILE]... [--] command [args...]
# A command named by the base name of a --with file runs that copy.
set -euo pipefail
# shellcheck source=session-common.sh
source "$(dirname "${BASH_SOURCE[0]}")/session-common.sh"

with=()
while [ $# -gt 0 ]; do
  case "$1" in
    --with) with+=("$2"); shift 2 ;;
    --) shift; break ;;
    -*) echo "sway-session: unknown option $1" >&2; exit 2 ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || { echo "usage: sway-session.sh [--with FILE]... [--] command [args...]" >&2; exit 2; }
for tool in sway Xwayland swaymsg; do
  command -v "$tool" >/dev/null || { echo "sway-session: $tool is missing (see tools/packages/sway.txt)" >&2; exit 1; }
done

session_run_as_test_user wendrix-sway sway-session

# Each job started below in a process group of its own (its pid), to be ended whole.
set -m
work=$(mktemp -d "${TMPDIR:-/tmp}/wendrix-sway.XXXXXX")
chmod 755 "$work"
sway_pid= command_pid=
# Ends a job and then whatever is left in its process group.
end_group() {
  local pid=$1 i
  kill -TERM "$pid" 2>/dev/null || true
  for ((i = 0; i < 50; i++)); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -KILL -- "-$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}
cleanup() {
  local rc=$?
  trap - EXIT INT TERM
  # The command with everything it started, then the compositor, alone first: killed along
  # with XWayland, it would start XWayland anew and leave that half-started child behind.
  if [ -n "$command_pid" ]; then
    kill -TERM -- "-$command_pid" 2>/dev/null || true
    end_group "$command_pid"
  fi
  [ -z "$sway_pid" ] || end_group "$sway_pid"
  # What left their process groups (each exec of sway's) goes too.
  session_end_marked "$work"
  if [ "$rc" -ne 0 ] && [ -s "$work/sway.log" ]; then
    echo "sway-session: the compositor's last words:" >&2
    tail -n 15 "$work/sway.log" >&2
  fi
  rm -rf "$work"
  exit "$rc"
}
session_on_end cleanup

mkdir -p "$work/bin" "$work/run" "$work/home"
for f in "${with[@]}"; do cp "$f" "$work/bin/"; done
chmod -R a+rX "$work/bin"
chown "$uid:$gid" "$work/run" "$work/home"
chmod 700 "$work/run"
cat >"$work/config" <<CONFIG
xwayland force
output * resolution 1280x800 position 0 0
default_border normal
focus_on_window_activation focus
bar {
  position bottom
}
# The environment our clients need: sway's own, with XWayland's DISPLAY (which sway sets
# before it runs this; it stays empty when XWayland could not start).
exec_always sh -c 'echo "\$DISPLAY" > "$work/home/display.new" && mv "$work/home/display.new" "$work/home/display"'
CONFIG
chmod 644 "$work/config"

base_env=(env -i "WENDRIX_SESSION=$work" "HOME=$work/home" "XDG_RUNTIME_DIR=$work/run" "PATH=/usr/local/bin:/usr/bin:/bin"
          "LANG=C.UTF-8" "SHELL=/bin/sh" "DBUS_SESSION_BUS_ADDRESS=unix:path=$work/run/bus" "XDG_CONFIG_HOME=$work/home/config" "XDG_CACHE_HOME=$work/home/cache")
cd "$work"
"${as_user[@]}" "${base_env[@]}" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
  sway -c "$work/config" >"$work/sway.log" 2>&1 &
sway_pid=$!
wait_for 100 sh -c "ls '$work/run'/sway-ipc.*.sock" ||
  { echo "sway-session: sway did not start" >&2; exit 1; }
swaysock=$(ls "$work/run"/sway-ipc.*.sock | head -n 1)
wayland=$(cd "$work/run" && ls | grep -E '^wayland-[0-9]+$' | head -n 1)
wait_for 150 test -e "$work/home/display" && display=$(cat "$work/home/display") && [ -n "$display" ] ||
  { echo "sway-session: XWayland did not start" >&2; exit 1; }

cmd=$1; shift
[ -x "$work/bin/$(basename "$cmd")" ] && cmd="$work/bin/$(basename "$cmd")"
# In a process group of its own, so that whatever it leaves running goes with it.
"${as_user[@]}" "${base_env[@]}" "WAYLAND_DISPLAY=$wayland" "SWAYSOCK=$swaysock" "DISPLAY=$display" \
  "WENDRIX_TEST_BIN=$work/bin" "WENDRIX_TEST_SWAY=1" ${WENDRIX_TEST_ENV:-} "$cmd" "$@" &
command_pid=$!
wait "$command_pid"
