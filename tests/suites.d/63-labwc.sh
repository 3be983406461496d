#!/usr/bin/env bash
# The wlr backend (the foreign-toplevel protocols) and the program on a private headless labwc
# (Wayland with XWayland), run as an unprivileged test user: the contract cases, the command
# line, the AutoHide pass and the kill test. labwc is packaged from Debian 13 on
# (tools/packages/debian13-labwc.txt); where it is missing the suite says so and passes.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${BUILD_DIR:-$root/build/linux}
tests=$build/tests/wlr/wendrix_wlr_tests
if ! command -v labwc >/dev/null; then
  echo "63-labwc: labwc is not installed here (Debian 13 and later package it); nothing to run"
  exit 0
fi
[ -x "$tests" ] || { echo "63-labwc: $tests is missing (build with wayland-client, wayland-scanner and Qt)" >&2; exit 1; }
with=(--with "$tests" --with "$build/tests/wlr/wendrix_wlr_hider" --with "$build/tests/desktop/wendrix_wayland_client"
      --with "$build/tests/desktop/wendrix_x11_client")
[ ! -x "$build/wendrix" ] || with+=(--with "$build/wendrix")
bash "$root/tests/desktop/labwc-session.sh" "${with[@]}" -- wendrix_wlr_tests "$@"
