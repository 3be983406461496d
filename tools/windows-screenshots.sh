#!/usr/bin/env bash
# The README's pictures of Wendrix.exe under Wine, at 96, 120, 144 and 192 dpi (Wine's LogPixels):
# the main window, AutoHide Setup and the About box, each cut from a Wine virtual desktop on a
# private Xvfb display, beside Notepad and windows titled in other scripts.
#   tools/windows-screenshots.sh [OUTDIR]     (default docs/)
# writes OUTDIR/windows-{main,autohide,about}-{96,120,144,192}dpi.png. Builds what it needs.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$ROOT"
OUT=$(mkdir -p "${1:-docs}" && cd "${1:-docs}" && pwd)
BUILD="$ROOT/build/windows"
SHOTS="$BUILD/shots"

cmake --preset windows >/dev/null
cmake --build "$BUILD" -j "$(nproc 2>/dev/null || echo 2)" \
    --target Wendrix wendrix_window_tool wendrix_test_window >/dev/null

# shellcheck source=../tests/wine/wine-env.sh
source tests/wine/wine-env.sh
trap wine_env_stop EXIT
trap 'exit 130' INT TERM HUP
wine_env_start "$BUILD/wine-shots"

tool="$BUILD/tests/wine/wendrix_window_tool.exe"
helper="$BUILD/tests/wine/wendrix_test_window.exe"
rm -rf "$SHOTS" && mkdir -p "$SHOTS"
cp "$BUILD/src/app/win32/Wendrix.exe" "$SHOTS/"

# The settings: nothing saved at exit, and an AutoHide list in three scripts (the file in
# UTF-16 LE with its byte-order mark, as Wendrix writes a list that ANSI cannot hold).
{
    printf '\xff\xfe'
    printf '[Options]\r\nSaveSettings=0\r\n[AutoHide]\r\nProgram1=\xc3\x84rger \xe2\x80\x93 \xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\r\nProgram2=\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xd7\xa2\xd7\x95\xd7\x9c\xd7\x9d\r\nProgram3=Caf\xc3\xa9\r\n' |
        iconv -f UTF-8 -t UTF-16LE
} >"$SHOTS/Wendrix.INI"

# Every program of the prefix runs in one virtual desktop, the remote control too.
wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Shots /f >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Shots /d 1024x768 /f >/dev/null 2>&1

# The prefix's programs started here (waited for by pid: a bare `wait` would also wait for
# the private Xvfb, which never ends).
wine_pids=()
start() { "$@" >>"$SHOTS/wine.log" 2>&1 & wine_pids+=($!); }

# Ends the prefix's programs and its server, and waits until the server has really gone: a
# value changed in the registry is read only by a server started after that.
restart_wine() {
    trap '' INT TERM HUP
    wineserver -k >/dev/null 2>&1 || true
    wineserver -w >/dev/null 2>&1 || true
    local pid
    for pid in "${wine_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    wine_pids=()
    trap 'exit 130' INT TERM HUP
}

# The glyphs of other scripts: the files the prefix's font links name, in its Fonts folder,
# where this Wine looks for them (DejaVu Sans: Hebrew ...; Droid Sans Fallback: Japanese ...).
for font in /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf \
    /usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf; do
    [ -f "$font" ] && cp -n "$font" "$WINEPREFIX/drive_c/windows/Fonts/"
done
# Wine draws the forms' "MS Sans Serif" with DejaVu Sans here, so the link that brings the
# Japanese glyphs must hang on that face too.
wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' \
    /v 'DejaVu Sans' /t REG_MULTI_SZ /d 'DroidSansFallbackFull.ttf,Droid Sans Fallback' /f \
    >/dev/null 2>&1

set_dpi() {
    local hex
    hex=$(printf '0x%x' "$1")
    restart_wine
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$hex" /f >/dev/null 2>&1
    wine reg add 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts' \
        /v LogPixels /t REG_DWORD /d "$hex" /f >/dev/null 2>&1
    restart_wine  # the next program starts a server that reads the new value
}

# The window's rectangle on the virtual desktop, which fills the display from its corner.
shoot() {  # TITLE FILE
    local rect
    rect=$(wine "$tool" rect "$1" | tr -d '\r')
    read -r x y w h <<<"$rect"
    sleep 0.7  # let it finish painting
    xwd -root -silent | xwdtopnm 2>/dev/null | pnmcut -left "$x" -top "$y" -width "$w" -height "$h" |
        pnmtopng >"$2"
    echo "$2"
}

for dpi in ${WENDRIX_SHOT_DPIS:-96 120 144 192}; do
    set_dpi "$dpi"
    : >"$SHOTS/wine.log"
    start wine notepad
    sleep 2
    for title in "Ärger – 日本語.txt - Notepad" "שלום עולם" "Café au lait"; do
        start wine "$helper" "$title"
    done
    sleep 1
    start wine "$SHOTS/Wendrix.exe"
    shoot "Ketravo Wendrix" "$OUT/windows-main-${dpi}dpi.png"
    wine "$tool" keys "Ketravo Wendrix" oa
    shoot "AutoHide Setup" "$OUT/windows-autohide-${dpi}dpi.png"
    wine "$tool" close "AutoHide Setup"
    sleep 0.5
    wine "$tool" keys "Ketravo Wendrix" ha
    shoot "About Ketravo Wendrix" "$OUT/windows-about-${dpi}dpi.png"
    wine "$tool" close "About Ketravo Wendrix"
    restart_wine
done
set_dpi 96
