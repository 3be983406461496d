# Wine for the Windows build's tests and runs, sourced by the scripts that need it:
#   wine_env_start DIR [--display]   a private 32-bit prefix in DIR/prefix (made on first use)
#                                    and a private Xvfb display; with --display, the
#                                    caller's display (for a person's own run)
#   wine_run PROGRAM.exe [ARGS...]   runs a program there; its exit code is the program's
#   wine_env_stop                    ends the prefix's wineserver and the display
# Nothing here touches the caller's own Wine prefix or, without --display, their display.

wine_env_start() {
    local dir own_display=${2:-}
    mkdir -p "$1"
    dir=$(cd "$1" && pwd)  # Wine takes only an absolute prefix path
    export WINEARCH=win32
    export WINEPREFIX="$dir/prefix"
    export WINEDEBUG=-all
    # No Mono and no Gecko: they would be downloaded, and nothing here needs them.
    export WINEDLLOVERRIDES="mscoree,mshtml="
    WINE_ENV_XVFB_PID=
    if [ "$own_display" != --display ]; then
        local fifo="$dir/displayfd"
        rm -f "$fifo"
        Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fifo" >"$dir/xvfb.log" 2>&1 &
        WINE_ENV_XVFB_PID=$!
        local tries=0
        while [ ! -s "$fifo" ]; do
            tries=$((tries + 1))
            if [ $tries -gt 100 ] || ! kill -0 "$WINE_ENV_XVFB_PID" 2>/dev/null; then
                echo "Xvfb did not start (see $dir/xvfb.log)" >&2
                return 1
            fi
            sleep 0.1
        done
        export DISPLAY=":$(head -n1 "$fifo")"
    fi
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        echo "Making the Wine prefix $WINEPREFIX" >&2
        wineboot -i >"$dir/wineboot.log" 2>&1 || { cat "$dir/wineboot.log" >&2; return 1; }
        if [ "$own_display" != --display ]; then
            # No window manager runs on the private display: Wine must not wait for one
            # (it would, two seconds at each window hidden or destroyed).
            wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f \
                >>"$dir/wineboot.log" 2>&1
        fi
    fi
    wine_env_fonts
    # One wineserver for the whole session, started before the programs.
    wineserver -p >/dev/null 2>&1 || true
}

# Wine's own fonts (fonts-wine: Marlett for the caption buttons, MS Sans Serif, Tahoma ...)
# in the prefix's Fonts folder, where this Wine finds them, and, for the glyphs they lack,
# links to the system's fonts: DejaVu Sans (Hebrew, Arabic, Greek, Cyrillic ...) and Droid
# Sans Fallback (Chinese, Japanese, Korean), as Windows links its own. Each link is a list of
# strings (REG_MULTI_SZ), written by reg.exe: a REGEDIT4 file's hex(7) would be taken as ANSI
# text, so that Wine 8 and 10 stored every byte of the UTF-16 list as a character of its own.
# A prefix made with such a list is mended once (the stamp file).
wine_env_fonts() {
    local fonts="$WINEPREFIX/drive_c/windows/Fonts" stamp="$WINEPREFIX/wendrix-fontlink-2"
    [ -f "$fonts/marlett.ttf" ] && [ -f "$stamp" ] && return 0
    mkdir -p "$fonts"
    cp /usr/share/wine/fonts/*.ttf "$fonts/" 2>/dev/null || true
    local face key='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink'
    for face in "MS Sans Serif" "Microsoft Sans Serif" "Tahoma"; do
        # reg.exe parts the strings of a list at \0.
        wine reg add "$key" /v "$face" /t REG_MULTI_SZ /f \
            /d 'DejaVuSans.ttf,DejaVu Sans\0DroidSansFallbackFull.ttf,Droid Sans Fallback' \
            </dev/null >/dev/null 2>&1 || { echo "could not link the fonts in $WINEPREFIX" >&2; return 1; }
    done
    : >"$stamp"
}

wine_run() {
    wine "$@"
}

wine_env_stop() {
    # No server left (a caller ended it) is no failure, even for a caller under set -e.
    if [ -n "${WINEPREFIX:-}" ]; then wineserver -k >/dev/null 2>&1 || true; fi
    if [ -n "${WINE_ENV_XVFB_PID:-}" ]; then
        kill "$WINE_ENV_XVFB_PID" 2>/dev/null
        wait "$WINE_ENV_XVFB_PID" 2>/dev/null
        WINE_ENV_XVFB_PID=
    fi
    return 0
}
