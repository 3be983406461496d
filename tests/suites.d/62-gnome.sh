#!/usr/bin/env bash
# The GNOME backend on a private headless GNOME Shell (Wayland with XWayland) with the
# program's Shell extension, run as an unprivileged test user: the backend's own tests, the
# window-system contract and the real program's command line against real windows.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${BUILD_DIR:-$root/build/linux}
tests=$build/tests/gnome/wendrix_gnome_tests
[ -x "$tests" ] || { echo "62-gnome: $tests is missing (build with WENDRIX_GNOME=ON and WENDRIX_QT=ON)" >&2; exit 1; }
copies=(--copy "$tests" --copy "$build/tests/desktop/wendrix_wayland_client" --copy "$build/tests/desktop/wendrix_x11_client")
[ ! -x "$build/wendrix" ] || copies+=(--copy "$build/wendrix")
bash "$root/tests/desktop/gnome-session.sh" "${copies[@]}" -- @BIN@/wendrix_gnome_tests "$@"
