#!/usr/bin/env bash
# Runs a command on a private headless GNOME Shell (Wayland, a 1280x800 virtual monitor, with
# XWayland) with the program's Shell extension enabled (as the build wrote it for its GNOME Shell:
# $BUILD_DIR/gnome-extension, build/linux's without BUILD_DIR), on a session bus of its own and
# a private stand-in for the system bus (the Shell gives up without one). Compositors refuse to
# run as root, so as root everything runs as the unprivileged test user "wendrix-gnome" (created
# when missing), in a mount namespace of its own where /etc/wendrix/gnome-callers (the programs
# the extension answers) names the copied programs and those under the session's temporary
# folder ($TMPDIR); otherwise as the caller, whose programs the extension then refuses unless
# the system's caller files name them. The command gets
# WAYLAND_DISPLAY, DISPLAY (XWayland), XDG_CURRENT_DESKTOP=GNOME and DBUS_SESSION_BUS_ADDRESS
# of that desktop, and WENDRIX_TEST_GNOME=1; everything started here is torn down when the
# command ends, fails, times out or is interrupted. The caller's own desktop and buses are
# never used.
#
#   tests/desktop/gnome-session.sh [--timeout S] [--copy FILE]... [--env N=V]... [--no-extension]
#                                  [--extension-as=STATE]
#                                  [--] command [args...]
#     --copy FILE      copy FILE into the session's bin folder first (on its PATH); the command
#                      may name it there as @BIN@/NAME
#     --env N=V        one more environment variable for the session
#     --no-extension   the extension is installed but not enabled
#     --extension-as=STATE  the extension as GNOME reports it: missing (not installed),
#                      outdated (its metadata names other Shell versions), broken (it fails
#                      to load); all enabled
set -euo pipefail
# shellcheck source=compositor-session-lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/compositor-session-lib.sh"

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
enable=1
extension_as=
extension=${BUILD_DIR:-$root/build/linux}/gnome-extension/wendrix@ketravo
session_option() {
  case "$1" in
    --no-extension) enable=0 ;;
    --extension-as=missing | --extension-as=outdated | --extension-as=broken) extension_as=${1#*=} ;;
    *) return 1 ;;
  esac
}
session_name=gnome-session
session_usage="gnome-session.sh [options] [--] command [args...]"
session_parse_options "$@"
session_require_tools gnome gnome-shell Xwayland dbus-daemon dbus-run-session dbus-send gsettings setpriv
session_use_test_user wendrix-gnome
session_make_work wendrix-gnome
[ -f "$extension/extension.js" ] || { echo "gnome-session: $extension holds no extension (build it first)" >&2; exit 1; }
ext=$work/home/.local/share/gnome-shell/extensions/wendrix@ketravo
if [ "$extension_as" != missing ]; then
  mkdir -p "$ext"
  cp "$extension"/extension.js "$extension"/metadata.json "$ext/"
fi
case "$extension_as" in
  outdated) sed -i 's/"shell-version": \[[^]]*\]/"shell-version": ["3.38"]/' "$ext/metadata.json" ;;
  broken) echo 'throw new Error("wendrix test: a broken extension");' >>"$ext/extension.js" ;;
esac
session_copy_files
# The programs the extension answers, in a file that only root can change.
callers=$work/callers
mkdir -p "$callers"
{
  for f in "$work"/bin/*; do realpath "$f"; done
  echo "$(realpath "$work/tmp")/*/wendrix"
} >"$callers/gnome-callers"
chmod 644 "$callers/gnome-callers"
namespace=()
if [ "$(id -u)" -eq 0 ]; then
  # Over /etc/wendrix, seen only inside the session (the folder is made once, empty, to mount on).
  mkdir -p /etc/wendrix
  # In a chroot / is no mount point, and its propagation cannot be made private: there the
  # mounts are private already (a chroot of the tests is entered from a mount namespace of its
  # own, whose mounts unshare makes private).
  propagation=private
  unshare --mount --propagation private true 2>/dev/null || propagation=unchanged
  namespace=(unshare --mount --propagation "$propagation" sh -c 'mount --bind "$0" /etc/wendrix && exec "$@"' "$callers")
fi
chmod -R a+rX "$work/bin" "$work/home"
chown -R "$owner" "$work/home" "$work/run" "$work/tmp"

# Inside the session bus: the settings, the Shell, and the command once the Shell is up.
{
  echo '#!/bin/sh'
  echo "exec >'$work/out' 2>&1"
  if [ "$enable" = 1 ]; then
    echo "gsettings set org.gnome.shell enabled-extensions \"['wendrix@ketravo']\""
    echo 'gsettings set org.gnome.shell disable-user-extensions false'
  fi
  # Ready: the extension on the bus; else once the Shell can tell the extension's state (once it
  # has read the installed extensions, unless there is none to read).
  info='dbus-send --session --print-reply --dest=org.gnome.Shell /org/gnome/Shell org.gnome.Shell.Extensions.GetExtensionInfo string:wendrix@ketravo 2>/dev/null'
  if [ "$enable" = 1 ] && [ -z "$extension_as" ]; then
    ready='dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus org.freedesktop.DBus.NameHasOwner string:org.ketravo.Wendrix.GnomeShell 2>/dev/null | grep -q "boolean true"'
  elif [ "$extension_as" = missing ]; then
    ready="$info >/dev/null"
  else
    ready="$info | grep -q '\"state\"'"
  fi
  echo "gnome-shell --headless --wayland --virtual-monitor 1280x800 --wayland-display wendrix-gnome-$$ >'$work/shell.log' 2>&1 &"
  echo 'shell=$!'
  echo "i=0; until $ready; do"
  echo '  i=$((i + 1)); [ $i -lt 300 ] && kill -0 $shell 2>/dev/null || { echo "gnome-session: GNOME Shell did not come onto its bus" >&2; tail -n 20 "$WENDRIX_GNOME_WORK/shell.log" >&2; kill $shell; echo 1 >"$WENDRIX_GNOME_WORK/rc"; exit 1; }'
  echo '  sleep 0.05; done'
  # XWayland's display: the one Mutter started for this Shell.
  echo 'i=0; while :; do x=$(ps -o args= --ppid $shell | grep "^[^ ]*Xwayland :" | head -n 1)'
  echo '  [ -z "$x" ] || break; i=$((i + 1)); [ $i -lt 100 ] || break; sleep 0.05; done'
  echo 'd=$(echo "$x" | sed -n "s/^[^ ]*Xwayland \(:[0-9]*\) .*/\1/p"); a=$(echo "$x" | sed -n "s/.* -auth \([^ ]*\).*/\1/p")'
  echo 'export DISPLAY=$d XAUTHORITY=$a WAYLAND_DISPLAY=wendrix-gnome-'$$
  printf '%q ' "${args[@]}"
  echo
  echo 'echo $? >"$WENDRIX_GNOME_WORK/rc"'
  echo 'kill $shell; { wait $shell; } 2>/dev/null'
} >"$work/bin/session.sh"
chmod 755 "$work/bin/session.sh"
touch "$work/shell.log" && chown "$owner" "$work/shell.log"
session_start_reader

cd "$work"  # the test user may not reach the caller's folder
setsid ${namespace[@]+"${namespace[@]}"} "${as_user[@]}" env -i WENDRIX_SESSION="$work" HOME="$work/home" XDG_RUNTIME_DIR="$work/run" TMPDIR="$work/tmp" \
  PATH="$work/bin:/usr/local/bin:/usr/bin:/bin" LANG=C.UTF-8 WENDRIX_TEST_GNOME=1 \
  WENDRIX_GNOME_BIN="$work/bin" WENDRIX_GNOME_WORK="$work" XDG_CONFIG_HOME="$work/home/.config" \
  XDG_CURRENT_DESKTOP=GNOME XDG_SESSION_TYPE=wayland QT_QPA_PLATFORM=wayland \
  DBUS_SYSTEM_BUS_ADDRESS="unix:path=$work/run/system_bus" ${extra_env[@]+"${extra_env[@]}"} \
  timeout --kill-after=5 "$timeout_s" sh -c '
    dbus-daemon --session --address="$DBUS_SYSTEM_BUS_ADDRESS" --nofork --nopidfile &
    i=0; until [ -S "$XDG_RUNTIME_DIR/system_bus" ] || [ $i -ge 100 ]; do i=$((i + 1)); sleep 0.02; done
    dbus-run-session -- "$WENDRIX_GNOME_BIN/session.sh"' >"$work/session.log" 2>&1 &
session_pid=$!
session_finish "the Shell's" "$work/shell.log"
