#!/usr/bin/env bash
# The X11 backend on a private virtual desktop: Xvfb, openbox, a tint2 panel, real clients.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
tests=${BUILD_DIR:-$root/build/linux}/tests/x11/wendrix_x11_tests
[ -x "$tests" ] || { echo "20-x11: $tests is missing (build with WENDRIX_X11=ON)" >&2; exit 1; }
session=$root/tests/desktop/x11-session.sh
# The stress test gets a desktop of its own: when a window dies while openbox is still taking
# it, openbox may keep the dead window in its client list now and then, and the tests that
# follow compare that list with the walk.
# The repeated AutoHide pass also gets one: its thousand windows would outlast it there.
bash "$session" -- "$tests" --gtest_filter='-X11Stress.*:X11AutoHideRepeat.*'
bash "$session" -- "$tests" --gtest_filter='X11Stress.*'
bash "$session" --no-panel -- "$tests" --gtest_filter='X11AutoHideRepeat.*'
