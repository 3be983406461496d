#!/usr/bin/env bash
# ./dev run --windows [ARGS...]: builds Wendrix.exe (build/windows) and runs it under Wine
# with ARGS as its command line. On this display when there is one; otherwise on a virtual
# one inside a Wine desktop window, where a screenshot is taken and its path printed.
# The program lives in build/windows/run/ and writes its Wendrix.INI there.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$ROOT"
BUILD="$ROOT/build/windows"
RUN_DIR="$BUILD/run"

cmake --preset windows >/dev/null
cmake --build "$BUILD" -j "$(nproc 2>/dev/null || echo 2)" --target Wendrix
mkdir -p "$RUN_DIR"
cp "$BUILD/src/app/win32/Wendrix.exe" "$RUN_DIR/"

# shellcheck source=../tests/wine/wine-env.sh
source tests/wine/wine-env.sh
trap wine_env_stop EXIT
trap 'exit 130' INT TERM HUP  # so that the cleanup runs on these too

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    # A person's run: a prefix of its own (not the tests'), windows managed by their desktop.
    wine_env_start "$BUILD/wine-run" --display
    wine "$RUN_DIR/Wendrix.exe" "$@"
    exit $?
fi

wine_env_start "$BUILD/wine"
# A Wine desktop window draws the frames and title bars that no window manager draws here.
wine explorer /desktop=Wendrix,1024x768 "$RUN_DIR/Wendrix.exe" "$@" >"$RUN_DIR/wine.log" 2>&1 &
program=$!
for _ in $(seq 1 100); do
    xwininfo -root -tree 2>/dev/null | grep -q '"Ketravo Wendrix"' && break
    kill -0 "$program" 2>/dev/null || break
    sleep 0.1
done
sleep 1  # let it finish painting
shot="$RUN_DIR/screenshot.png"
if command -v import >/dev/null; then
    import -window root "$shot"
else
    xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng >"$shot"
fi
echo "Screenshot: $shot"
