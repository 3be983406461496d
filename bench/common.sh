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
