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
