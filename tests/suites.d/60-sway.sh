#!/usr/bin/env bash
# The sway backend and the program on a private headless sway desktop (sway, XWayland, a
# native Wayland client and XWayland clients), as an unprivileged test user.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${BUILD_DIR:-$root/build/linux}
tests=$build/tests/sway/wendrix_sway_tests
[ -x "$tests" ] || { echo "60-sway: $tests is missing (build with WENDRIX_SWAY=ON)" >&2; exit 1; }
bash "$root/tests/desktop/sway-session.sh" --with "$tests" --with "$build/wendrix" \
  --with "$build/tests/desktop/wendrix_x11_client" -- wendrix_sway_tests

# A failed XWayland start (no display socket can be made: /tmp/.X11-unix is not writable) is
# reported, and nothing the session started outlives it. As root only: the check runs in
# mount and PID namespaces of its own, where every process of the test user is the session's.
if [ "$(id -u)" -eq 0 ]; then
  unshare -m -p -f --kill-child --mount-proc bash -c '
    mkdir -p /tmp/.X11-unix && mount -t tmpfs -o mode=755 tmpfs /tmp/.X11-unix
    status=0
    out=$(bash "$1" -- true 2>&1) || status=$?
    [ "$status" -ne 0 ] && grep -q "XWayland did not start" <<<"$out" ||
      { echo "$out"; echo "60-sway: a failed XWayland start was not reported (status $status)"; exit 1; }
    sleep 0.5
    left=$(ps -o pid=,args= -u wendrix-sway || true)
    [ -z "$left" ] || { echo "60-sway: after a failed XWayland start these were left running:"; echo "$left"; exit 1; }
    echo "60-sway: a failed XWayland start is reported and leaves nothing running"
  ' _ "$root/tests/desktop/sway-session.sh" >&2
fi
