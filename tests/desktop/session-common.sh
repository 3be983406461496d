# shellcheck shell=bash
# What every desktop session script (x11-, sway-, kwin- and gnome-session.sh, the last two
# through compositor-session-lib.sh) does alike; sourced, never run.

# session_on_end FUNCTION: FUNCTION runs when the script ends, however it ends (an interrupt
# ends it with 130, SIGTERM with 143).
session_on_end() {
  # shellcheck disable=SC2064  # the function's name, taken now
  trap "$1" EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
}

# wait_for TENTHS COMMAND...: waits up to TENTHS tenths of a second for COMMAND to succeed.
wait_for() {
  local tenths=$1 i; shift
  for ((i = 0; i < tenths; i++)); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
  return 1
}

# Every process a session starts carries WENDRIX_SESSION=MARK in its environment (the session
# scripts pass it to what they start). session_end_marked MARK ends them all, also those that
# left the session's process groups (sway runs each exec in a session of its own).
session_end_marked() {
  local round pids
  for round in 1 2 3; do
    pids=$(grep -lzxF "WENDRIX_SESSION=$1" /proc/[0-9]*/environ 2>/dev/null | cut -d / -f 3 | grep -vx "$$" || true)
    [ -n "$pids" ] || return 0
    # shellcheck disable=SC2086  # one pid a word
    kill -KILL $pids 2>/dev/null || true
    sleep 0.1
  done
}

# session_run_as_test_user USER NAME: compositors refuse to run as root, so as root the session
# runs as USER (created when missing; NAME says who could not make it); otherwise as the
# caller. Sets uid and gid (who owns the session's folders) and as_user (the command prefix).
session_run_as_test_user() {
  local user=$1 name=$2
  if [ "$(id -u)" -eq 0 ]; then
    if ! id "$user" >/dev/null 2>&1; then
      useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$user" 2>/dev/null ||
        id "$user" >/dev/null 2>&1 || { echo "$name: cannot create the test user $user" >&2; exit 1; }
    fi
    uid=$(id -u "$user") gid=$(id -g "$user")
    as_user=(setpriv --reuid="$uid" --regid="$gid" --init-groups)
  else
    uid=$(id -u) gid=$(id -g)
    as_user=()
  fi
}
