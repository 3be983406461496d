#!/usr/bin/env bash
# Runs a command on a private headless labwc desktop (the wlroots family's stacking
# compositor): labwc with its headless backend and software rendering, XWayland, one output,
# in a runtime folder of its own. Compositors refuse to run as root: as root, labwc, its
# clients and the command run as the test user wendrix-labwc (created when missing); otherwise
# as the caller. The command gets WAYLAND_DISPLAY, DISPLAY (XWayland), WENDRIX_TEST_LABWC=1 and
# WENDRIX_TEST_BIN (a folder holding a copy of each --with file, readable by the test user);
# everything started here is torn down when the command ends, fails or is interrupted. The
# caller's own desktop is never used.
#
#   tests/desktop/labwc-session.sh [--with FILE]... [--] command [args...]
# A command named by the base name of a --with file runs that copy.
set -euo pipefail
# shellcheck source=session-common.sh
source "$(dirname "${BASH_SOURCE[0]}")/session-common.sh"

with=()
while [ $# -gt 0 ]; do
  case "$1" in
    --with) with+=("$2"); shift 2 ;;
    --) shift; break ;;
    -*) echo "labwc-session: unknown option $1" >&2; exit 2 ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || { echo "usage: labwc-session.sh [--with FILE]... [--] command [args...]" >&2; exit 2; }
for tool in labwc Xwayland; do
  command -v "$tool" >/dev/null || { echo "labwc-session: $tool is missing (see tools/packages/debian13/labwc.txt)" >&2; exit 1; }
done

session_run_as_test_user wendrix-labwc labwc-session

# Each job started below in a process group of its own (its pid), to be ended whole.
set -m
work=$(mktemp -d "${TMPDIR:-/tmp}/wendrix-labwc.XXXXXX")
chmod 755 "$work"
labwc_pid='' command_pid=''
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
  if [ -n "$command_pid" ]; then
    kill -TERM -- "-$command_pid" 2>/dev/null || true
    end_group "$command_pid"
  fi
  [ -z "$labwc_pid" ] || end_group "$labwc_pid"
  if [ "$rc" -ne 0 ] && [ -s "$work/labwc.log" ]; then
    echo "labwc-session: the compositor's last words:" >&2
    tail -n 15 "$work/labwc.log" >&2
  fi
  rm -rf "$work"
  exit "$rc"
}
session_on_end cleanup

mkdir -p "$work/bin" "$work/run" "$work/home/config/labwc"
for f in "${with[@]}"; do cp "$f" "$work/bin/"; done
chmod -R a+rX "$work/bin"
chown -R "$uid:$gid" "$work/run" "$work/home"
chmod 700 "$work/run"
# labwc starts XWayland at once and tells its startup command the display (one write, no loop).
cat >"$work/startup" <<STARTUP
#!/bin/sh
echo "\$DISPLAY" > "$work/home/display"
STARTUP
chmod 755 "$work/startup"

base_env=(env -i "HOME=$work/home" "XDG_RUNTIME_DIR=$work/run" "PATH=/usr/local/bin:/usr/bin:/bin"
          "LANG=C.UTF-8" "SHELL=/bin/sh" "XDG_CONFIG_HOME=$work/home/config" "XDG_CACHE_HOME=$work/home/cache")
cd "$work"
"${as_user[@]}" "${base_env[@]}" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
  labwc -s "$work/startup" >"$work/labwc.log" 2>&1 &
labwc_pid=$!
wait_for 150 test -s "$work/home/display" ||
  { echo "labwc-session: labwc or its XWayland did not start" >&2; exit 1; }
display=$(cat "$work/home/display")
wayland=
for socket in "$work/run"/wayland-[0-9]*; do
  case "${socket##*/}" in *.lock) ;; *) wayland=${socket##*/}; break ;; esac
done
[ -n "$wayland" ] || { echo "labwc-session: labwc has no Wayland socket" >&2; exit 1; }

cmd=$1; shift
[ -x "$work/bin/$(basename "$cmd")" ] && cmd="$work/bin/$(basename "$cmd")"
# In a process group of its own, so that whatever it leaves running goes with it.
# shellcheck disable=SC2086  # WENDRIX_TEST_ENV: words of NAME=value, split on purpose
"${as_user[@]}" "${base_env[@]}" "WAYLAND_DISPLAY=$wayland" "DISPLAY=$display" \
  "WENDRIX_TEST_BIN=$work/bin" "WENDRIX_TEST_LABWC=1" ${WENDRIX_TEST_ENV:-} "$cmd" "$@" &
command_pid=$!
wait "$command_pid"
