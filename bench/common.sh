# What the benchmark scripts share. Source it; `bench_name` names the script in messages.

# Ends the script unless every file given is a built executable.
bench_require_built() {
  local f
  for f in "$@"; do
    [ -x "$f" ] || { echo "$bench_name: $f is missing; build with WENDRIX_BENCH=ON (cmake --preset bench)" >&2; exit 1; }
  done
}

# Ends the script unless every tool given is on PATH.
bench_require_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "$bench_name: $tool is missing (tools/packages/x11.txt)" >&2; exit 1; }
  done
}

# Stops the background client (its pid in $client_pid) and removes the work folder $work.
bench_cleanup() {
  [ -z "${client_pid:-}" ] || { kill "$client_pid" 2>/dev/null; wait "$client_pid" 2>/dev/null; } || true
  rm -rf "$work"
}

# An openbox configuration for desktops of thousands of windows, in $work: new windows go
# under the mouse and take no focus (the default search for room makes openbox take minutes
# to manage a few thousand). Sets WENDRIX_OPENBOX_RC for tests/desktop/x11-session.sh.
bench_fast_openbox() {
  local rc=/etc/xdg/openbox/rc.xml
  [ -f "$rc" ] || return 0
  sed 's#<focusNew>yes</focusNew>#<focusNew>no</focusNew>#; s#<policy>Smart</policy>#<policy>UnderMouse</policy>#' \
    "$rc" >"$1/openbox-rc.xml"
  export WENDRIX_OPENBOX_RC=$1/openbox-rc.xml
}
