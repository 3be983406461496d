#!/usr/bin/env bash
# The KWin backend on a private headless KWin (Wayland with XWayland), run as an unprivileged
# test user: the backend's own tests and the program's commands against real windows.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${BUILD_DIR:-$root/build/linux}
tests=$build/tests/kwin/wendrix_kwin_tests
[ -x "$tests" ] || { echo "61-kwin: $tests is missing (build with WENDRIX_KWIN=ON and WENDRIX_QT=ON)" >&2; exit 1; }
copies=(--copy "$tests" --copy "$build/tests/kwin/wendrix_kwin_hider" --copy "$build/tests/desktop/wendrix_wayland_client"
        --copy "$build/tests/desktop/wendrix_x11_client" --copy "$root/tests/desktop/tint2rc"
        --copy "$root/tests/desktop/kwin-screenshot.py")
[ ! -x "$build/wendrix" ] || copies+=(--copy "$build/wendrix")
bash "$root/tests/desktop/kwin-session.sh" "${copies[@]}" -- @BIN@/wendrix_kwin_tests "$@"
