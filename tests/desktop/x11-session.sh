#!/usr/bin/env bash
# Runs a command on a private virtual desktop: an Xvfb display of its own (a free display
# number, no TCP), a window manager and its panel. The command gets DISPLAY and
# WENDRIX_TEST_DISPLAY set to that display, and WENDRIX_TEST_WM to the window manager's name;
# everything started here is torn down when the command ends, fails or is interrupted. The
# caller's own DISPLAY and session bus are never used: a desktop that needs D-Bus gets a bus
# of its own (dbus-run-session), and every desktop a private HOME and configuration folder.
#
#   tests/desktop/x11-session.sh [--wm NAME] [--no-panel] [--screen WxHxD] [--] command [args...]
#
# NAME, with the panel each one gets:
#   openbox   tint2 (the default)       fluxbox   its own toolbar
#   xfwm4     xfce4-panel               icewm     its own taskbar
#   mutter    tint2                     i3        i3bar
#   kwin      kwin_x11, tint2           lxde      openbox, lxpanel
#   metacity  tint2                     jwm       its own tray
#   fvwm3     tint2                     wmaker    tint2 (Window Maker)
#   awesome   its own wibar
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=session-common.sh
source "$here/session-common.sh"
usage="usage: x11-session.sh [--wm openbox|xfwm4|fluxbox|icewm|i3|mutter|kwin|lxde|metacity|jwm|fvwm3|wmaker|awesome] [--no-panel] [--screen WxHxD] [--] command [args...]"

wm=openbox
panel=1
screen=1280x1024x24
args=("$@")
while [ $# -gt 0 ]; do
  case "$1" in
    --wm) wm=$2; shift 2 ;;
    --no-panel) panel=0; shift ;;
    --screen) screen=$2; shift 2 ;;
    --) shift; break ;;
    -*) echo "x11-session: unknown option $1" >&2; exit 2 ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || { echo "$usage" >&2; exit 2; }

case "$wm" in
  openbox) tools=(openbox); panel_tool=tint2 ;;
  xfwm4) tools=(xfwm4 xfconfd); panel_tool=xfce4-panel ;;
  fluxbox) tools=(fluxbox); panel_tool= ;;
  icewm) tools=(icewm); panel_tool= ;;
  i3) tools=(i3 i3bar); panel_tool= ;;
  mutter) tools=(mutter); panel_tool=tint2 ;;
  kwin) tools=(kwin_x11); panel_tool=tint2 ;;
  lxde) tools=(openbox); panel_tool=lxpanel ;;
  metacity) tools=(metacity); panel_tool=tint2 ;;
  jwm) tools=(jwm); panel_tool= ;;
  fvwm3) tools=(fvwm3); panel_tool=tint2 ;;
  wmaker) tools=(wmaker); panel_tool=tint2 ;;
  awesome) tools=(awesome); panel_tool= ;;
  *) echo "x11-session: unknown window manager $wm" >&2; echo "$usage" >&2; exit 2 ;;
esac
[ -z "$panel_tool" ] || [ $panel = 0 ] || tools+=("$panel_tool")
[ "$wm" = xfwm4 ] && PATH=$PATH:/usr/lib/x86_64-linux-gnu/xfce4/xfconf
for tool in Xvfb xprop "${tools[@]}"; do
  command -v "$tool" >/dev/null || { echo "x11-session: $tool is missing (see tools/packages/x11.txt, matrix.txt)" >&2; exit 1; }
done

unset DBUS_SESSION_BUS_ADDRESS

work=$(mktemp -d "${TMPDIR:-/tmp}/wendrix-x11.XXXXXX")
pids=()
command_pid=
cleanup() {
  local rc=$? i
  trap - EXIT INT TERM
  # The command with everything it started, then the desktop.
  [ -z "$command_pid" ] || kill -TERM -- "-$command_pid" 2>/dev/null || true
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  # What does not end on SIGTERM within 3 seconds (xfce4-panel, now and then) is killed.
  for ((i = 0; i < 30; i++)); do
    local alive=0 p
    for p in "${pids[@]}"; do kill -0 "$p" 2>/dev/null && alive=1; done
    [ $alive = 0 ] && break
    sleep 0.1
  done
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill -KILL "${pids[i]}" 2>/dev/null || true; done
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do wait "${pids[i]}" 2>/dev/null || true; done
  rm -rf "$work" 2>/dev/null || { sleep 0.5; rm -rf "$work"; } || true  # lxpanel may write as it ends
  exit "$rc"
}
session_on_end cleanup
failed() { cat "$work/$1.log" >&2; echo "x11-session: $1 did not start" >&2; exit 1; }
start() {  # name command...: in the background, its output in $work/name.log
  local name=$1; shift
  "$@" >"$work/$name.log" 2>&1 &
  pids+=($!)
}

unset DISPLAY WAYLAND_DISPLAY XAUTHORITY
# Xvfb picks a free display number itself and writes it to the descriptor. -noreset: a
# server resets when its last client leaves and drops the connections being made meanwhile
# (the first xprop below, done before openbox had connected, cost openbox its connection).
exec {numfd}>"$work/display"
Xvfb -displayfd "$numfd" -noreset -nolisten tcp -screen 0 "$screen" >"$work/xvfb.log" 2>&1 &
pids+=($!)
exec {numfd}>&-
wait_for 100 grep -q '[0-9]' "$work/display" || failed xvfb
export DISPLAY=":$(tr -dc 0-9 <"$work/display")"
export WENDRIX_TEST_DISPLAY=$DISPLAY WENDRIX_TEST_WM=$wm

# The desktop's own settings, not the user's.
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
export XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

# Desktops that talk D-Bus get a session bus of their own, started once the display is known
# so that the services it starts reach that display (what dbus-run-session does, with the
# bus's own chatter kept in a log).
case "$wm" in
  xfwm4 | mutter | kwin | metacity | lxde)
    command -v dbus-daemon >/dev/null || { echo "x11-session: dbus-daemon is missing" >&2; exit 1; }
    exec {busfd}>"$work/bus"
    dbus-daemon --session --nofork --nopidfile --print-address="$busfd" >"$work/dbus.log" 2>&1 &
    pids+=($!)
    exec {busfd}>&-
    wait_for 100 grep -q . "$work/bus" || failed dbus
    export DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus") ;;
esac
wm_up() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"; }
# The panel is up once a dock window is mapped (managed or not).
dock_up() {
  local w
  for w in $(xwininfo -root -children | awk '/^ +0x/ {print $1}') $(xprop -root _NET_CLIENT_LIST | grep -o '0x[0-9a-f]*'); do
    xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q DOCK && return 0
    for c in $(xwininfo -id "$w" -children 2>/dev/null | awk '/^ +0x/ {print $1}'); do
      xprop -id "$c" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q DOCK && return 0
    done
  done
  return 1
}
# fluxbox's toolbar: a window of the root with its role.
toolbar_up() {
  local w
  for w in $(xwininfo -root -children | awk '/^ +0x/ {print $1}'); do
    xprop -id "$w" WM_WINDOW_ROLE 2>/dev/null | grep -q fluxbox-toolbar && return 0
  done
  return 1
}

case "$wm" in
  openbox)
    # WENDRIX_OPENBOX_RC: an openbox configuration of the caller's (the benchmarks' desktops
    # of thousands of windows place new windows without searching for room).
    if [ -n "${WENDRIX_OPENBOX_RC:-}" ]; then
      mkdir -p "$XDG_CONFIG_HOME/openbox"
      cp "$WENDRIX_OPENBOX_RC" "$XDG_CONFIG_HOME/openbox/rc.xml"
    fi
    start openbox openbox --sm-disable ;;
  xfwm4)
    mkdir -p "$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml"
    cp "$here/wm/xfce4-panel.xml" "$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml/"
    start xfwm4 xfwm4 --compositor=off --sm-client-disable ;;
  fluxbox)
    mkdir -p "$HOME/.fluxbox"
    cp "$here/wm/fluxbox-init" "$HOME/.fluxbox/init"
    : >"$HOME/.fluxbox/apps"; : >"$HOME/.fluxbox/startup"
    echo 'background: none' >"$HOME/.fluxbox/overlay"   # no wallpaper setter
    start fluxbox fluxbox -rc "$HOME/.fluxbox/init" ;;
  icewm)
    mkdir -p "$HOME/.icewm"
    cp "$here/wm/icewm-preferences" "$HOME/.icewm/preferences"
    start icewm icewm ;;
  i3) start i3 i3 -c "$here/wm/i3.config" ;;
  mutter) start mutter mutter --x11 --replace --sm-disable ;;
  lxde) start openbox openbox --sm-disable ;;
  metacity) start metacity metacity --replace ;;
  jwm)
    cp "$here/wm/jwmrc" "$HOME/.jwmrc"
    start jwm jwm ;;
  fvwm3)
    mkdir -p "$HOME/.fvwm"
    cp "$here/wm/fvwm3-config" "$HOME/.fvwm/config"
    start fvwm3 fvwm3 ;;
  wmaker) start wmaker wmaker --no-dock --no-clip --no-autolaunch ;;
  awesome) start awesome awesome ;;
  kwin)
    cp "$here/wm/kwinrc" "$XDG_CONFIG_HOME/kwinrc"
    KWIN_COMPOSE=N start kwin kwin_x11 --replace ;;
esac
wait_for 200 wm_up || failed "${wm}"
# Window Maker starts with one workspace; the matrix puts a window on a second one.
[ "$wm" = wmaker ] && wmctrl -n 4

if [ $panel = 1 ]; then
  case "$wm" in
    openbox | mutter | kwin | metacity | fvwm3 | wmaker)
      start tint2 tint2 -c "$here/tint2rc"
      wait_for 150 dock_up || failed tint2 ;;
    lxde)
      start lxpanel lxpanel
      wait_for 200 dock_up || failed lxpanel ;;
    jwm | awesome) wait_for 100 dock_up || failed "$wm" ;;
    xfwm4)
      start xfce4-panel xfce4-panel --disable-wm-check
      wait_for 200 dock_up || failed xfce4-panel ;;
    fluxbox) wait_for 100 toolbar_up || failed fluxbox ;;
    icewm) wait_for 100 sh -c 'xwininfo -root -tree | grep -q "(\"icewm\" \"TaskBar\")"' || failed icewm ;;
    i3) wait_for 100 dock_up || failed i3 ;;
  esac
fi

# In a process group of its own, so that whatever it leaves running goes with it.
setsid "$@" &
command_pid=$!
pids+=("$command_pid")
wait "$command_pid"
