#!/usr/bin/env bash
# Runs a command on a private headless KDE Plasma compositor: KWin on a virtual output
# (1280x800) with XWayland, on a session bus of its own. Compositors refuse to run as root, so
# as root everything runs as the unprivileged test user "wendrix-kwin" (created when missing);
# otherwise as the caller. The command gets WAYLAND_DISPLAY, DISPLAY (XWayland) and
# DBUS_SESSION_BUS_ADDRESS of that desktop, and WENDRIX_TEST_KWIN=1; everything started here
# is torn down when the command ends, fails, times out or is interrupted. The caller's own
# desktop and session bus are never used.
#
#   tests/desktop/kwin-session.sh [--timeout S] [--copy FILE]... [--env N=V]... [--] command [args...]
#     --copy FILE   copy FILE into the session's bin folder first (on its PATH, and readable by
#                   the test user wherever the build tree is); the command may name it there
#                   as $WENDRIX_KWIN_BIN/NAME, written literally as @BIN@/NAME
#     --env N=V     one more environment variable for the session
set -euo pipefail

timeout_s=240
copies=()
extra_env=()
while [ $# -gt 0 ]; do
  case "$1" in
    --timeout) timeout_s=$2; shift 2 ;;
    --copy) copies+=("$2"); shift 2 ;;
    --env) extra_env+=("$2"); shift 2 ;;
    --) shift; break ;;
    -*) echo "kwin-session: unknown option $1" >&2; exit 2 ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || { echo "usage: kwin-session.sh [--timeout S] [--copy FILE]... [--] command [args...]" >&2; exit 2; }

for tool in kwin_wayland Xwayland dbus-run-session dbus-send setpriv; do
  command -v "$tool" >/dev/null || [ -x "/usr/bin/$tool" ] ||
    { echo "kwin-session: $tool is missing (see tools/packages/kwin.txt)" >&2; exit 1; }
done

user=wendrix-kwin
if [ "$(id -u)" -eq 0 ]; then
  if ! getent passwd "$user" >/dev/null; then
    useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$user" 2>/dev/null ||
      getent passwd "$user" >/dev/null || { echo "kwin-session: cannot create the test user $user" >&2; exit 1; }
  fi
  as_user=(setpriv --reuid="$user" --regid="$user" --init-groups)
  owner=$user
else
  as_user=()
  owner=$(id -un)
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/wendrix-kwin.XXXXXX")
chmod 755 "$work"
mkdir -p "$work/bin" "$work/home" "$work/run" "$work/tmp"
chmod 700 "$work/run"
session_pid=
reader_pid=
cleanup() {
  local rc=$?
  trap - EXIT INT TERM
  # The session with everything in it: the bus, KWin, XWayland, the command and its clients.
  if [ -n "$session_pid" ]; then
    kill -TERM -- "-$session_pid" 2>/dev/null || true
    for _ in $(seq 30); do kill -0 -- "-$session_pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL -- "-$session_pid" 2>/dev/null || true
  fi
  [ -z "$reader_pid" ] || kill "$reader_pid" 2>/dev/null || true
  [ -z "$reader_pid" ] || wait "$reader_pid" 2>/dev/null || true
  rm -rf "$work"
  exit "$rc"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# KWin's binary carries file capabilities, which an unprivileged start refuses; a copy has none.
cp "$(command -v kwin_wayland || echo /usr/bin/kwin_wayland)" "$work/bin/kwin_wayland"
for f in "${copies[@]}"; do cp "$f" "$work/bin/"; done
chmod -R a+rX "$work/bin"
chown -R "$owner" "$work/home" "$work/run" "$work/tmp"

# The command, as the session's own program: KWin starts it once Wayland and XWayland are up.
args=()
for a in "$@"; do args+=("${a//@BIN@/$work/bin}"); done
{
  echo '#!/bin/sh'
  echo "exec >'$work/out' 2>&1"
  echo 'i=0; until dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \'
  echo '    org.freedesktop.DBus.NameHasOwner string:org.kde.KWin 2>/dev/null | grep -q "boolean true"; do'
  echo '  i=$((i + 1)); [ $i -lt 200 ] || { echo "kwin-session: KWin did not come onto its bus" >&2; echo 1 >"$WENDRIX_KWIN_WORK/rc"; exit 1; }'
  echo '  sleep 0.05; done'
  printf '%q ' "${args[@]}"
  echo
  echo 'echo $? >"$WENDRIX_KWIN_WORK/rc"'
} >"$work/bin/session.sh"
chmod 755 "$work/bin/session.sh"
touch "$work/rc" && chown "$owner" "$work/rc"
mkfifo "$work/out" && chown "$owner" "$work/out"
cat "$work/out" &
reader_pid=$!

socket="wendrix-kwin-$$"
setsid "${as_user[@]}" env -i HOME="$work/home" XDG_RUNTIME_DIR="$work/run" TMPDIR="$work/tmp" \
  PATH="$work/bin:/usr/local/bin:/usr/bin:/bin" LANG=C.UTF-8 WENDRIX_TEST_KWIN=1 \
  WENDRIX_KWIN_BIN="$work/bin" WENDRIX_KWIN_WORK="$work" XDG_CONFIG_HOME="$work/home/.config" \
  QT_QPA_PLATFORM=wayland KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1 ${extra_env[@]+"${extra_env[@]}"} \
  timeout --kill-after=5 "$timeout_s" \
  dbus-run-session -- kwin_wayland --virtual --xwayland --socket "$socket" --width 1280 --height 800 \
    --no-lockscreen --no-global-shortcuts --no-kactivities --exit-with-session "$work/bin/session.sh" \
  >"$work/kwin.log" 2>&1 &
session_pid=$!
wait "$session_pid" || true
# Whatever the session left behind (its process group) goes too.
kill -KILL -- "-$session_pid" 2>/dev/null || true
session_pid=
# The reader ends at the output's end, also when the command never started (a writer that
# opens and closes the pipe ends it; opening it for reading and writing never blocks).
exec {unblock}<>"$work/out"
exec {unblock}>&-
wait "$reader_pid" 2>/dev/null || true
reader_pid=
rc=$(cat "$work/rc" 2>/dev/null || true)
if [ -z "$rc" ]; then
  echo "kwin-session: the command did not finish (KWin's log follows)" >&2
  tail -n 30 "$work/kwin.log" >&2
  exit 1
fi
exit "$rc"
