#!/usr/bin/env bash
# ./dev run --windows [ARGS...]: builds Wendrix.exe (build/windows) and runs it under Wine
# with ARGS as its command line. On this display when there is one; otherwise on a virtual
# one (a private Xvfb) inside a Wine desktop window with Notepad and Minesweeper open, where
# a screenshot is taken (build/wendrix-windows-desktop.png, or WENDRIX_SCREENSHOT) and its
# path printed; it runs until Ctrl+C. The program lives in build/windows/run/ and writes its
# Wendrix.INI there.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$ROOT"
BUILD="$ROOT/build/windows"
RUN_DIR="$BUILD/run"

cmake --preset windows >/dev/null
cmake --build "$BUILD" -j "$(nproc 2>/dev/null || echo 2)" --target Wendrix wendrix_window_tool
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

shot=${WENDRIX_SCREENSHOT:-$ROOT/build/wendrix-windows-desktop.png}
mkdir -p "$(dirname "$shot")"
echo "No X display here: starting a virtual Windows desktop under Wine."
wine_env_start "$BUILD/wine-desktop"
# Every program of this prefix runs in one Wine virtual desktop, which draws the frames and
# title bars that no window manager draws here.
wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Wendrix /f >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Wendrix /d 1024x768 /f >/dev/null 2>&1
wine notepad >"$RUN_DIR/wine.log" 2>&1 &
wine winemine >>"$RUN_DIR/wine.log" 2>&1 &
# Both windows are there before Wendrix builds its list (a fresh prefix takes a while).
for title in "Untitled - Notepad" "WineMine"; do
    wine "$BUILD/tests/wine/wendrix_window_tool.exe" rect "$title" >/dev/null 2>&1 || true
done
wine "$RUN_DIR/Wendrix.exe" "$@" >>"$RUN_DIR/wine.log" 2>&1 &
program=$!
# Wait for the main window (the window tool sees the same desktop), then let it paint.
wine "$BUILD/tests/wine/wendrix_window_tool.exe" rect "Ketravo Wendrix" >/dev/null 2>&1 || true
sleep 1
if import -window root "$shot" 2>/dev/null || { xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng >"$shot"; }; then
    echo "Screenshot of the virtual desktop ($DISPLAY): $shot"
else
    echo "run-windows: no screenshot" >&2
fi
echo "Running; press Ctrl+C to stop."
rc=0
wait "$program" || rc=$?
echo "Wendrix.exe ended (status $rc); the desktop stays until Ctrl+C."
sleep infinity
