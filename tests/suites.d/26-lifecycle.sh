#!/usr/bin/env bash
# The Linux program's own start and end, black box, as a user meets them:
#   - without any display: --help, -h, --version, --demo, a wrong -display, a wrong option:
#     the exit status and one clear message each, no core dump;
#   - on a private virtual desktop (tests/desktop/x11-session.sh): the command line end to
#     end (--list [--hidden] [--json], --hide [--yes], --unhide, --raise, exit statuses),
#     and SIGTERM saving the settings byte for byte as File > Exit does;
#   - the display lost under the running program, ten times (Xvfb killed with SIGKILL and
#     SIGTERM in turn): status 1, no core, no sanitizer report, the settings saved with the
#     last geometry the program knew.
# WENDRIX_PROGRAM runs another build of the program (e.g. one with AddressSanitizer).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${BUILD_DIR:-$root/build/linux}
program=${WENDRIX_PROGRAM:-$build/wendrix}
client=$build/tests/desktop/wendrix_x11_client

fail() { echo "26-lifecycle: $*" >&2; exit 1; }
wait_until() {
  local tenths=$1 i; shift
  for ((i = 0; i < tenths; i++)); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
  return 1
}
# No core, no abort, no sanitizer: what a clean end leaves in its messages.
clean_end() {
  ! grep -Eiq 'AddressSanitizer|LeakSanitizer|runtime error|double free|core dumped|Segmentation|Aborted|QFatal' "$1"
}
# A copy of the program in a folder of its own: its settings file is beside it.
install_copy() { mkdir -p "$1"; cp "$program" "$1/wendrix"; }

# --- on the virtual desktop ---------------------------------------------------------------
mapped() { xwininfo -id "$1" | grep -q 'Map State: IsViewable'; }
unmapped() { xwininfo -id "$1" | grep -q 'Map State: IsUnMapped'; }
start_client() {  # $1 title, $2 output file, then the client's own options; prints the window id
  local title=$1 out=$2; shift 2
  "$client" --title "$title" "$@" >"$out" &
  set -- "$title" "$out"
  wait_until 100 grep -q '^ready 0x' "$2" || fail "the test client did not start"
  local id; id=$(awk '{print $2; exit}' "$2")
  wait_until 100 sh -c "xprop -root _NET_CLIENT_LIST | grep -qw $id" || fail "the client was not managed"
  echo "$id"
}
# Runs the program with arguments; checks its exit status; its output is in $work/out, err.
expect() {
  local want=$1 got=0; shift
  "$work/cli/wendrix" "$@" >"$work/out" 2>"$work/err" || got=$?
  [ "$got" = "$want" ] || { cat "$work/err" >&2; fail "wendrix $* ended with $got, not $want"; }
}

on_desktop() {
  work=$1
  local pid window
  install_copy "$work/cli"
  local probe shell
  probe=$(start_client "Lifecycle Probe" "$work/probe.out")
  shell=$(start_client "Program Manager" "$work/shell.out")

  expect 0 --list
  grep -qx 'Lifecycle Probe' "$work/out" || fail "--list does not name the probe: $(cat "$work/out")"
  # A command that shows nothing starts no GUI: the loader's own record of what it maps.
  LD_DEBUG=files "$work/cli/wendrix" --list >/dev/null 2>"$work/loaded" || fail "--list under LD_DEBUG"
  ! grep -q 'libQt6' "$work/loaded" || fail "--list loaded Qt: $(grep -m1 libQt6 "$work/loaded")"
  printf '[AutoHide]\r\nProgram1=\r\n' >"$work/cli/wendrix.INI"
  LD_DEBUG=files "$work/cli/wendrix" /autohide >/dev/null 2>"$work/loaded" || fail "/autohide under LD_DEBUG"
  ! grep -q 'libQt6' "$work/loaded" || fail "an AutoHide pass with nothing to show loaded Qt"
  rm -f "$work/cli/wendrix.INI"
  ! grep -qx 'Ketravo Wendrix' "$work/out" || fail "--list names the program itself"
  expect 0 --list --json
  grep -Eq "\{\"title\":\"Lifecycle Probe\",\"visible\":true,\"pid\":[0-9]+,\"program\":\"[^\"]*/wendrix_x11_client\"[,}]" \
    "$work/out" || fail "--list --json: $(cat "$work/out")"
  # A window shown here by a program of another computer (ssh -X) has no program file here.
  local remote; remote=$(start_client "Remote Probe" "$work/remote.out")
  xprop -id "$remote" -f WM_CLIENT_MACHINE 8s -set WM_CLIENT_MACHINE "elsewhere.example"
  expect 0 --list --json
  grep -Eq '"title":"Remote Probe","visible":true,"pid":null,"program":null,.*"machine":"elsewhere.example"' "$work/out" ||
    fail "--list --json gives a window of another computer a program here: $(grep 'Remote Probe' "$work/out")"
  xdotool windowkill "$remote" 2>/dev/null || true
  # What scripts choose windows by: the id and the class --json tells.
  local probe_id; probe_id=$(printf '0x%x' "$probe")
  grep -q "\"title\":\"Lifecycle Probe\".*\"id\":\"$probe_id\",\"class\":\"WendrixX11Client\"" "$work/out" ||
    fail "--list --json tells no id or class: $(cat "$work/out")"
  expect 0 --list --long
  grep -Eq "^$probe_id +visible .*WendrixX11Client +Lifecycle Probe$" "$work/out" || fail "--list --long: $(cat "$work/out")"
  expect 0 --hide --id "$probe_id"
  wait_until 50 unmapped "$probe" || fail "--hide --id left the window on the screen"
  expect 0 --unhide --class wendrix_x11_client --all
  wait_until 50 mapped "$probe" || fail "--unhide --class --all did not show the window again"
  # --wait: a window that opens 3 s after the command is hidden as it comes.
  (sleep 3; exec "$client" --title "Late Window" >"$work/late.out") &
  expect 0 --hide --wait 10 "Late Window"
  local late; late=$(awk '{print $2; exit}' "$work/late.out")
  wait_until 50 unmapped "$late" || fail "--hide --wait did not hide the window that came late"

  expect 0 --hide "lifecycle probe"
  wait_until 50 unmapped "$probe" || fail "--hide left the window on the screen"
  expect 0 --list --hidden
  grep -qx 'Lifecycle Probe' "$work/out" || fail "--list --hidden does not name the hidden window"
  expect 0 --unhide "Lifecycle Probe"
  wait_until 50 mapped "$probe" || fail "--unhide did not show the window again"
  expect 1 --unhide "Lifecycle Probe"  # already visible: left alone
  grep -qx 'wendrix: The task "Lifecycle Probe" is already visible.' "$work/err" || fail "--unhide of a shown window: $(cat "$work/err")"
  expect 0 --raise "Lifecycle Probe"
  wait_until 50 sh -c "xprop -root _NET_ACTIVE_WINDOW | grep -qi \"$(printf '0x%x' "$probe")\"" ||
    fail "--raise did not make the window the active one"

  expect 1 --hide "No Such Window" "Lifecycle Probe"
  grep -qx 'wendrix: no window is titled "No Such Window"' "$work/err" || fail "--hide of a missing title: $(cat "$work/err")"
  wait_until 50 unmapped "$probe" || fail "the title that was found was not hidden"
  expect 0 --unhide "Lifecycle Probe"
  expect 1 --hide "Program Manager"
  grep -q 'hide it with --yes' "$work/err" || fail "--hide of Program Manager does not say why: $(cat "$work/err")"
  mapped "$shell" || fail "Program Manager was hidden without --yes"
  expect 0 --hide --yes "Program Manager"
  wait_until 50 unmapped "$shell" || fail "--hide --yes did not hide Program Manager"
  expect 2 --hide
  expect 2 --list "a title"
  # A closed or full standard output fails the command; the X socket never takes its place.
  local got=0
  "$work/cli/wendrix" --list >&- 2>"$work/err" || got=$?
  [ "$got" = 1 ] && grep -qx 'wendrix: cannot write to standard output: it is closed' "$work/err" ||
    fail "--list to a closed standard output ended with $got: $(cat "$work/err")"
  got=0
  "$work/cli/wendrix" --list >/dev/full 2>"$work/err" || got=$?
  [ "$got" = 1 ] && grep -q '^wendrix: cannot write to standard output: ' "$work/err" ||
    fail "--list to a full disk ended with $got: $(cat "$work/err")"
  echo "  --list, --json, --long, --hidden, --hide [--yes], --unhide, --raise, --id, --class, --wait: statuses 0, 1 and 2 as documented"

  # What the program hid it finds again in a later run, also a window without WM_CLASS; a
  # window that was never a task (a toolkit's client leader: a title, a class, never mapped)
  # is never offered as hidden and never mapped.
  local noclass never
  noclass=$(start_client "No Class Probe" "$work/noclass.out" --no-class)
  expect 0 --hide "No Class Probe"
  wait_until 50 unmapped "$noclass" || fail "--hide left the window without WM_CLASS on the screen"
  expect 0 --list --hidden
  grep -qx 'No Class Probe' "$work/out" || fail "a later run does not list the hidden window without WM_CLASS"
  expect 0 --unhide "No Class Probe"
  wait_until 50 mapped "$noclass" || fail "--unhide did not show the window without WM_CLASS again"
  "$client" --withdrawn --title "Leader Probe" >"$work/leader.out" &
  wait_until 100 grep -q '^ready 0x' "$work/leader.out" || fail "the test client did not start"
  never=$(awk '{print $2; exit}' "$work/leader.out")
  expect 0 --list --hidden
  ! grep -qx 'Leader Probe' "$work/out" || fail "--list --hidden offers a window that was never a task"
  expect 1 --unhide "Leader Probe"
  sleep 0.5
  unmapped "$never" || fail "--unhide mapped a window that was never a task"
  echo "  a hidden window without WM_CLASS is found again; a window never a task is not offered, never mapped"

  # A client holding the server grabbed: the program waits 10 s at most, then says so.
  "$client" --title "Grabber" --grab-server >"$work/grab.out" &
  local grabber=$! started got=0
  wait_until 100 grep -q '^ready' "$work/grab.out" || fail "the grabbing client did not start"
  started=$(date +%s)
  timeout 30 "$work/cli/wendrix" --list >"$work/out" 2>"$work/err" || got=$?
  kill "$grabber"; wait "$grabber" 2>/dev/null || true
  [ "$got" = 1 ] || fail "--list under a grabbed server ended with $got, not 1"
  [ $(($(date +%s) - started)) -le 14 ] || fail "--list under a grabbed server took $(($(date +%s) - started)) s"
  [ "$(wc -l <"$work/err")" -eq 1 ] && grep -Eq '^wendrix: the X display ":[0-9]+" does not answer' "$work/err" ||
    fail "--list under a grabbed server said: $(cat "$work/err")"
  echo "  under a grabbed server, --list ends after 10 s with status 1 and one line"
  # The main window under a grabbed server: its watchdog ends it (30 s without a turn of
  # its event loop, or 10 s without a reply to the program's own connection).
  "$work/cli/wendrix" >"$work/stuck.log" 2>&1 &
  pid=$!
  wait_until 150 xdotool search --pid "$pid" --name '^Ketravo Wendrix$' || fail "wendrix showed no window"
  "$client" --title "Grabber" --grab-server >"$work/grab.out" &
  grabber=$!
  wait_until 100 grep -q '^ready' "$work/grab.out" || fail "the grabbing client did not start"
  started=$(date +%s) got=0
  timeout 45 tail --pid="$pid" -f /dev/null || { kill "$grabber"; fail "the main window did not end under a grabbed server"; }
  wait "$pid" || got=$?
  kill "$grabber"; wait "$grabber" 2>/dev/null || true
  [ "$got" = 1 ] || fail "the main window under a grabbed server ended with $got, not 1"
  [ $(($(date +%s) - started)) -le 35 ] || fail "the main window under a grabbed server took $(($(date +%s) - started)) s"
  grep -q '^wendrix: the .*display.* does not answer' "$work/stuck.log" ||
    fail "the main window under a grabbed server said: $(cat "$work/stuck.log")"
  echo "  under a grabbed server, the main window ends by itself with status 1"

  # The AutoHide pass ends at once after its last hide: that hide reaches the server too.
  expect 0 --unhide "Program Manager"
  printf '[AutoHide]\r\nProgram1=Lifecycle Probe\r\n' >"$work/cli/wendrix.INI"
  expect 0 /AutoHide
  wait_until 50 unmapped "$probe" || fail "wendrix /autohide did not hide its one listed window"
  expect 0 --unhide "Lifecycle Probe"

  # AutoHide at log-in: three windows that open 1, 2 and 4 s after the pass starts are each
  # hidden, and no box is shown (one would hold the pass past the timeout).
  printf '[AutoHide]\r\nProgram1=Late 1\r\nProgram2=Late 2\r\nProgram3=Late 4\r\n' >"$work/cli/wendrix.INI"
  local s late_status=0
  for s in 1 2 4; do (sleep "$s"; exec "$client" --title "Late $s" >"$work/late$s.out") & done
  timeout 30 "$work/cli/wendrix" /autohide --wait 10 >"$work/out" 2>"$work/err" || late_status=$?
  [ "$late_status" = 0 ] || { cat "$work/err" >&2; fail "/autohide --wait 10 ended with $late_status"; }
  for s in 1 2 4; do
    wait_until 50 unmapped "$(awk '{print $2; exit}' "$work/late$s.out")" || fail "/autohide --wait left \"Late $s\" shown"
  done
  # --no-prompt: what never came is said on standard error, with status 1, and no box.
  printf '[AutoHide]\r\nProgram1=Never Comes\r\n' >"$work/cli/wendrix.INI"
  late_status=0
  timeout 30 "$work/cli/wendrix" /autohide --wait 1 --no-prompt >"$work/out" 2>"$work/err" || late_status=$?
  [ "$late_status" = 1 ] && grep -qx 'wendrix: The task "Never Comes" could not be found or is already hidden.' "$work/err" ||
    fail "/autohide --no-prompt ended with $late_status: $(cat "$work/err")"
  rm -f "$work/cli/wendrix.INI"

  # The demo says in its caption that its desktop is pretend.
  "$work/cli/wendrix" --demo >"$work/demo.log" 2>&1 &
  pid=$!
  wait_until 150 xdotool search --pid "$pid" --name '^Ketravo Wendrix - Demo \(a pretend desktop\)$' ||
    { cat "$work/demo.log" >&2; fail "the demo's window does not say it shows a pretend desktop"; }
  kill -TERM "$pid"
  wait "$pid" || fail "the demo did not end cleanly on SIGTERM"

  # Task Properties closed with Enter, then Alt+H opens the Help menu at once (Hide Task,
  # enabled by the selection, has the same access key).
  "$work/cli/wendrix" >"$work/keys.log" 2>&1 &
  pid=$!
  wait_until 150 xdotool search --pid "$pid" --name '^Ketravo Wendrix$' || fail "wendrix showed no window"
  window=$(xdotool search --pid "$pid" --name '^Ketravo Wendrix$' | head -n 1)
  # The program's shown windows besides its main window: a menu, a message box.
  popups() { xdotool search --onlyvisible --class '^wendrix$' 2>/dev/null | grep -vx "$window" | wc -l; }
  xdotool windowactivate --sync "$window"; sleep 0.3
  xdotool key Down Up; sleep 0.3
  xdotool key --clearmodifiers alt+v; sleep 0.3; xdotool key t
  wait_until 50 xdotool search --onlyvisible --pid "$pid" --name '^Task Properties$' || fail "Task Properties did not open"
  xdotool key Return; sleep 0.5
  [ "$(popups)" -eq 0 ] || fail "Task Properties did not close on Enter"
  xdotool key --clearmodifiers alt+h
  wait_until 20 test "$(popups)" -gt 0 || fail "the first Alt+H after Task Properties did not open the Help menu"
  xdotool key Escape; sleep 0.2; xdotool key Escape
  kill -TERM "$pid"
  wait "$pid" || fail "wendrix did not end cleanly"
  echo "  after Task Properties, the first Alt+H opens the Help menu"

  # SIGTERM and File > Exit write the same settings file, byte for byte.
  local how
  for how in exit term; do
    install_copy "$work/$how"
    printf '[Options]\r\nAlwaysOnTop=0\r\n' >"$work/$how/wendrix.INI"
    "$work/$how/wendrix" >"$work/$how.log" 2>&1 &
    pid=$!
    wait_until 150 xdotool search --pid "$pid" --name '^Ketravo Wendrix$' || fail "wendrix showed no window"
    window=$(xdotool search --pid "$pid" --name '^Ketravo Wendrix$' | head -n 1)
    wait_until 50 mapped "$window"
    # The same window state for both ends: a move once the window manager has framed the
    # window, so that both saves see the frame (a save right after the start may come before
    # the toolkit has learnt the frame's size).
    wait_until 50 sh -c "xprop -id $window _NET_FRAME_EXTENTS | grep -q ="
    xdotool windowmove --sync "$window" 120 90
    sleep 0.5
    if [ "$how" = exit ]; then
      xdotool windowactivate --sync "$window" key --clearmodifiers alt+f; sleep 0.3
      xdotool key --clearmodifiers x
    else
      kill -TERM "$pid"
    fi
    local status=0
    wait "$pid" || status=$?
    [ "$status" -eq 0 ] || { cat "$work/$how.log" >&2; fail "the $how end gave status $status"; }
    clean_end "$work/$how.log" || { cat "$work/$how.log" >&2; fail "the $how end was not clean"; }
  done
  grep -q 'WinMain=' "$work/exit/wendrix.INI" || fail "File > Exit saved no window position"
  cmp "$work/exit/wendrix.INI" "$work/term/wendrix.INI" ||
    { diff <(cat -A "$work/exit/wendrix.INI") <(cat -A "$work/term/wendrix.INI") >&2; fail "SIGTERM saved otherwise than File > Exit"; }
  echo "  SIGTERM saves the settings byte for byte as File > Exit does"

  # A save that fails at a signal's end (a settings file made read-only) is said on standard
  # error, and the program ends: no box waits for anybody.
  local signal settings
  for signal in TERM HUP; do
    install_copy "$work/ro-$signal"
    settings=$work/ro-$signal/wendrix.INI
    printf '[Options]\r\nAlwaysOnTop=0\r\n' >"$settings"
    chmod 0444 "$settings"
    "$work/ro-$signal/wendrix" >"$work/ro-$signal.log" 2>&1 &
    pid=$!
    wait_until 150 xdotool search --pid "$pid" --name '^Ketravo Wendrix$' || fail "wendrix showed no window"
    sleep 0.5
    kill -"$signal" "$pid"
    ( sleep 10; kill -KILL "$pid" 2>/dev/null ) &
    local watchdog=$! status=0
    wait "$pid" || status=$?
    kill "$watchdog" 2>/dev/null || true
    [ "$status" -ne 137 ] || { cat "$work/ro-$signal.log" >&2; fail "a failed save at SIG$signal left the program waiting"; }
    grep -q "^wendrix: The settings file $settings is read-only" "$work/ro-$signal.log" ||
      { cat "$work/ro-$signal.log" >&2; fail "a failed save at SIG$signal was not said on standard error"; }
    [ "$(cat "$settings")" = "$(printf '[Options]\r\nAlwaysOnTop=0\r\n')" ] || fail "the read-only settings file was changed"
  done
  echo "  a save that fails at SIGTERM or SIGHUP is said on standard error, and nothing waits"
}

if [ "${1:-}" = --on-desktop ]; then
  on_desktop "$2"
  exit 0
fi

for tool in Xvfb xdotool xprop xwininfo; do
  command -v "$tool" >/dev/null || fail "$tool is missing (tools/packages/x11.txt)"
done
for f in "$program" "$client"; do [ -x "$f" ] || fail "$f is missing; build $build first"; done
work=$(mktemp -d "${TMPDIR:-/tmp}/wendrix-lifecycle.XXXXXX")
xvfb=
mute=
cleanup() {
  [ -z "$xvfb" ] || kill -KILL "$xvfb" 2>/dev/null || true
  [ -z "$mute" ] || { kill "$mute" 2>/dev/null; rm -f "/tmp/.X11-unix/X$n" "/tmp/.X$n-lock"; } || true
  rm -rf "$work"
}
trap cleanup EXIT

# --- without any display ------------------------------------------------------------------
echo "--- without a display"
install_copy "$work/bare"
# expected status, the stream that speaks (out or err), a pattern of its first line, arguments
bare() {
  local want=$1 stream=$2 pattern=$3 got=0; shift 3
  (cd "$work/bare" && env -u DISPLAY -u WAYLAND_DISPLAY -u WENDRIX_BACKEND ./wendrix "$@") \
    >"$work/out" 2>"$work/err" || got=$?
  [ "$got" = "$want" ] || { cat "$work/err" >&2; fail "wendrix $* without a display ended with $got, not $want"; }
  local speaks=$work/$stream silent=$work/err
  [ "$stream" = err ] && silent=$work/out
  head -n 1 "$speaks" | grep -Eq "$pattern" || fail "wendrix $*: '$(head -n 1 "$speaks")' is not /$pattern/"
  if [ "$stream" = err ]; then
    [ "$(wc -l <"$work/err")" -eq 1 ] || { cat "$work/err" >&2; fail "wendrix $* says more than one line"; }
  fi
  [ ! -s "$silent" ] || { cat "$silent" >&2; fail "wendrix $* also wrote to the other stream"; }
  clean_end "$work/err" || fail "wendrix $* did not end cleanly"
}
bare 0 out '^Usage: wendrix ' --help
bare 0 out '^Usage: wendrix ' -h
bare 0 out '^wendrix 1\.30\.0$' --version
bare 1 err '^wendrix: no display to open: DISPLAY is not set' --demo
bare 1 err '^wendrix: no display to open: DISPLAY is not set'
bare 1 err '^wendrix: no display to open: DISPLAY is not set' --list
bare 1 err '^wendrix: cannot open the X display ":239"' -display :239
bare 1 err '^wendrix: cannot open the X display ":239"' --demo -display :239
# A display whose socket accepts and never answers: 10 s, then one line and status 1.
n=900
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
mkdir -p /tmp/.X11-unix
python3 -c '
import socket, sys
s = socket.socket(socket.AF_UNIX)
s.bind(sys.argv[1]); s.listen(8)
held = []
while True: held.append(s.accept()[0])
' "/tmp/.X11-unix/X$n" &
mute=$!
printf '%10d\n' "$mute" >"/tmp/.X$n-lock"  # no Xvfb takes this number meanwhile
wait_until 50 test -S "/tmp/.X11-unix/X$n" || fail "the silent display did not start"
started=$(date +%s)
bare 1 err "^wendrix: the X display \":$n\" does not answer" --list -display ":$n"
elapsed=$(($(date +%s) - started))
kill "$mute"; wait "$mute" 2>/dev/null || true
rm -f "/tmp/.X11-unix/X$n" "/tmp/.X$n-lock"
mute=
[ "$elapsed" -le 14 ] || fail "a display that never answers held --list for $elapsed s"
bare 2 err '^wendrix: unknown option --bogus \(wendrix --help lists the options\)$' --bogus
# A word the program does not take ends it at once: no window opens for a script to wait on.
bare 2 err '^wendrix: unknown argument Twin ' Twin
bare 2 err '^wendrix: unknown argument foo ' -- foo
bare 2 err '^wendrix: /autohide takes no title ' /autohide extra
for target in /dev/full closed; do
  got=0
  if [ "$target" = closed ]; then
    (cd "$work/bare" && env -u DISPLAY ./wendrix --demo --list >&- 2>"$work/err") || got=$?
  else
    (cd "$work/bare" && env -u DISPLAY ./wendrix --version >/dev/full 2>"$work/err") || got=$?
  fi
  [ "$got" = 1 ] && grep -q '^wendrix: cannot write to standard output: ' "$work/err" ||
    fail "output to $target ended with $got: $(cat "$work/err")"
done
bare 0 out '^Calculator$' --demo --list
grep -qx 'Notes (hidden)' < <(cd "$work/bare" && env -u DISPLAY ./wendrix --demo --list --hidden) ||
  fail "--demo --list --hidden does not list the pretend desktop's hidden window"
ls "$work/bare" | grep -qv '^wendrix$' && fail "a start without a display left files beside the program"
# Every option that --help names stands in the man page's synopsis.
synopsis=$(MANWIDTH=200 man -l "$root/packaging/linux/wendrix.1" 2>/dev/null | sed -n '/^SYNOPSIS/,/^DESCRIPTION/p')
for option in $("$work/bare/wendrix" --help | grep -oE '(^|[ [|])(--?[a-z]+|/autohide)' | tr -d ' [|' | sort -u); do
  grep -qiF -- "$option" <<<"$synopsis" || fail "the man page's synopsis lacks $option"
done
echo "  --help, -h, --version: 0; --demo, no DISPLAY, -display :239: 1; --bogus: 2; one line each"

# --- the command line and SIGTERM on a virtual desktop ------------------------------------
echo "--- on a virtual desktop"
bash "$root/tests/desktop/x11-session.sh" -- bash "$0" --on-desktop "$work"

# --- the display lost under the running program -------------------------------------------
echo "--- the display lost, ten times"
install_copy "$work/lost"
for ((i = 1; i <= 10; i++)); do
  rm -f "$work/displayfd" "$work/lost/wendrix.INI"
  # Not a job of this shell: its killing is no news for the log. -noreset: the server would
  # reset each time the polling xdotool leaves first, dropping the program's connection.
  xvfb=$(sh -c 'Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 -nolisten tcp 3>"$1" >/dev/null 2>&1 & echo $!' sh "$work/displayfd")
  wait_until 100 test -s "$work/displayfd" || fail "Xvfb did not start"
  display=:$(head -n 1 "$work/displayfd")
  DISPLAY=$display "$work/lost/wendrix" >"$work/lost.log" 2>&1 &
  pid=$!
  wait_until 150 env DISPLAY="$display" xdotool search --pid "$pid" --name '^Ketravo Wendrix$' ||
    { cat "$work/lost.log" >&2; fail "wendrix showed no window"; }
  # The last geometry the program knows: a place of this round's own.
  x=$((40 + 10 * i)) y=$((30 + 5 * i))
  DISPLAY=$display xdotool search --pid "$pid" --name '^Ketravo Wendrix$' windowmove "$x" "$y"
  sleep 0.4
  signal=KILL
  ((i % 2)) || signal=TERM
  kill -"$signal" "$xvfb"
  status=0
  timeout 20 tail --pid="$pid" -f /dev/null || fail "round $i: wendrix did not end when its display went"
  wait "$pid" || status=$?
  timeout 10 tail --pid="$xvfb" -f /dev/null || true
  xvfb=
  [ "$status" -eq 1 ] || { cat "$work/lost.log" >&2; fail "round $i (SIGKILL/SIGTERM $signal): status $status, not 1"; }
  clean_end "$work/lost.log" || { cat "$work/lost.log" >&2; fail "round $i: the end was not clean"; }
  grep -q "^WinMain=$((x * 15)), $((y * 15)), " "$work/lost/wendrix.INI" ||
    { cat "$work/lost/wendrix.INI" >&2; fail "round $i: the last position ($x, $y) was not saved"; }
done
ls "$work/lost" | grep -q '^core' && fail "a core file was left"
echo "  status 1, a clean end and the last position saved, each time (SIGKILL and SIGTERM of Xvfb)"
