#!/usr/bin/env bash
# The desktop matrix: the real program on thirteen window managers, each with its panel, on a
# private Xvfb desktop of its own (tests/desktop/x11-session.sh --wm NAME), among real clients.
# The desktops run side by side, as many at once as the cores allow (at most 4); each one's
# output goes to a log that is shown when it fails. MATRIX_WMS picks some of them.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
tests=${BUILD_DIR:-$root/build/linux}/tests/matrix/wendrix_matrix_tests
[ -x "$tests" ] || { echo "25-matrix: $tests is missing (build with WENDRIX_X11 and WENDRIX_QT)" >&2; exit 1; }
session=$root/tests/desktop/x11-session.sh
wms=${MATRIX_WMS:-openbox xfwm4 fluxbox icewm i3 mutter kwin lxde metacity jwm fvwm3 wmaker awesome}
cores=$(nproc 2>/dev/null || echo 2)
jobs=$(( cores < 4 ? cores : 4 ))
[ "$jobs" -ge 1 ] || jobs=1

logs=$(mktemp -d "${TMPDIR:-/tmp}/wendrix-matrix.XXXXXX")
trap 'rm -rf "$logs"' EXIT

# One desktop: its result in $logs/NAME.rc, its output in $logs/NAME.log.
one() {
  local wm=$1 start rc=0
  start=$(date +%s)
  timeout 300 bash "$session" --wm "$wm" -- "$tests" >"$logs/$wm.log" 2>&1 || rc=$?
  echo "$rc" >"$logs/$wm.rc"
  printf '%-8s %s in %ss\n' "$wm" "$([ "$rc" = 0 ] && echo passed || echo "FAILED ($rc)")" "$(( $(date +%s) - start ))"
}
export -f one
export logs session tests
printf '%s\n' $wms | xargs -P "$jobs" -I{} bash -c 'one "$1"' _ {}

failed=0
for wm in $wms; do
  grep -h '^\[ matrix \]' "$logs/$wm.log" || true
  if [ "$(cat "$logs/$wm.rc" 2>/dev/null || echo 1)" != 0 ]; then
    failed=1
    echo "--- $wm" >&2
    cat "$logs/$wm.log" >&2
  fi
done
[ "$failed" = 0 ] || { echo "25-matrix: the matrix fails on some desktops (logs above)" >&2; exit 1; }
