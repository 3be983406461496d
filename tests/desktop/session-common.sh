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
