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
