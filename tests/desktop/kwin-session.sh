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
# shellcheck source=compositor-session-lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/compositor-session-lib.sh"

session_name=kwin-session
session_usage="kwin-session.sh [--timeout S] [--copy FILE]... [--] command [args...]"
session_parse_options "$@"
session_require_tools kwin kwin_wayland Xwayland dbus-run-session dbus-send setpriv
session_use_test_user wendrix-kwin
session_make_work wendrix-kwin

# KWin's binary carries file capabilities, which an unprivileged start refuses; a copy has none.
cp "$(command -v kwin_wayland || echo /usr/bin/kwin_wayland)" "$work/bin/kwin_wayland"
session_copy_files
chmod -R a+rX "$work/bin"
chown -R "$owner" "$work/home" "$work/run" "$work/tmp"

# The command, as the session's own program: KWin starts it once Wayland and XWayland are up.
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
session_start_reader

socket="wendrix-kwin-$$"
setsid "${as_user[@]}" env -i WENDRIX_SESSION="$work" HOME="$work/home" XDG_RUNTIME_DIR="$work/run" TMPDIR="$work/tmp" \
  PATH="$work/bin:/usr/local/bin:/usr/bin:/bin" LANG=C.UTF-8 WENDRIX_TEST_KWIN=1 \
  WENDRIX_KWIN_BIN="$work/bin" WENDRIX_KWIN_WORK="$work" XDG_CONFIG_HOME="$work/home/.config" \
  QT_QPA_PLATFORM=wayland KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1 ${extra_env[@]+"${extra_env[@]}"} \
  timeout --kill-after=5 "$timeout_s" \
  dbus-run-session -- kwin_wayland --virtual --xwayland --socket "$socket" --width 1280 --height 800 \
    --no-lockscreen --no-global-shortcuts --no-kactivities --exit-with-session "$work/bin/session.sh" \
  >"$work/kwin.log" 2>&1 &
session_pid=$!
session_finish "KWin's" "$work/kwin.log"
