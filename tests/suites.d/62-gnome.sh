#!/usr/bin/env bash
# The GNOME backend on a private headless GNOME Shell (Wayland with XWayland) with the
# program's Shell extension, run as an unprivileged test user: the backend's own tests, the
# window-system contract and the real program's command line against real windows.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${BUILD_DIR:-$root/build/linux}
tests=$build/tests/gnome/wendrix_gnome_tests
[ -x "$tests" ] || { echo "62-gnome: $tests is missing (build with WENDRIX_GNOME=ON and WENDRIX_QT=ON)" >&2; exit 1; }
copies=(--copy "$tests" --copy "$build/tests/gnome/wendrix_gnome_hider" --copy "$build/tests/desktop/wendrix_wayland_client" --copy "$build/tests/desktop/wendrix_x11_client")
[ ! -x "$build/wendrix" ] || copies+=(--copy "$build/wendrix")
bash "$root/tests/desktop/gnome-session.sh" "${copies[@]}" -- @BIN@/wendrix_gnome_tests "$@"
# GNOME without the extension at work, as GNOME reports it: the program falls back to XWayland,
# says so in the one line it says it everywhere, and says what to do about the extension.
if [ -x "$build/wendrix" ] && [ $# -eq 0 ]; then
  while read -r option advice; do
    bash "$root/tests/desktop/gnome-session.sh" "$option" --copy "$build/wendrix" -- sh -c \
      'out=$(@BIN@/wendrix --list 2>&1 >/dev/null); n=$(printf "%s\n" "$out" | grep -c "only its X11 (XWayland) windows are listed and hidden here"); if [ "$n" = 1 ] && printf "%s\n" "$out" | grep -qF "$0"; then echo "62-gnome: $1: the XWayland line, and: $0"; else echo "62-gnome: $1: wendrix did not say \"$0\", but:"; printf "%s\n" "$out"; exit 1; fi' \
      "$advice" "$option" </dev/null || exit 1
  done <<'CASES'
--no-extension is switched off: gnome-extensions enable wendrix@ketravo
--extension-as=missing is not installed: install the wendrix package
--extension-as=outdated is out of date for this GNOME Shell
--extension-as=broken failed to start in GNOME Shell (
CASES
fi
