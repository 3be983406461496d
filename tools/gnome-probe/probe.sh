#!/usr/bin/env bash
# Whether a headless GNOME Shell runs here and loads an extension that lists windows over
# D-Bus: GNOME Shell (Debian 12: 43) headless with a virtual monitor, as an unprivileged user,
# with a session bus and a private stand-in for the system bus (the Shell gives up without
# one), the probe extension enabled, and a native Wayland client (foot). Prints what the
# extension lists, then minimizes that window and lists again. Not part of ./dev test.
#   tools/gnome-probe/probe.sh      (as root: runs GNOME as the test user wendrix-sway)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
user=wendrix-sway
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  id "$user" >/dev/null 2>&1 || useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$user"
  as_user=(setpriv --reuid="$(id -u "$user")" --regid="$(id -g "$user")" --init-groups)
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/wendrix-gnome.XXXXXX")
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
ext=$work/home/.local/share/gnome-shell/extensions/wendrix@ketravo
mkdir -p "$work/run" "$ext"
cp "$here/metadata.json" "$here/extension.js" "$ext/"
cat >"$work/inside.sh" <<INSIDE
set -u
start=\$(date +%s)
gsettings set org.gnome.shell enabled-extensions "['wendrix@ketravo']"
gsettings set org.gnome.shell disable-user-extensions false
gnome-shell --headless --wayland --no-x11 --virtual-monitor 1280x800 --wayland-display wendrix-gnome >"$work/run/shell.log" 2>&1 &
shell=\$!
for i in \$(seq 100); do gdbus call --session --dest org.gnome.Shell --object-path /org/ketravo/Wendrix --method org.ketravo.Wendrix.List >/dev/null 2>&1 && break; sleep 0.2; done
echo "GNOME Shell \$(gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell --method org.freedesktop.DBus.Properties.Get org.gnome.Shell ShellVersion) up after \$(( \$(date +%s) - start )) s"
WAYLAND_DISPLAY=wendrix-gnome foot -T "GNOME Probe" sleep 60 >/dev/null 2>&1 &
client=\$!
sleep 3
list() { gdbus call --session --dest org.gnome.Shell --object-path /org/ketravo/Wendrix --method org.ketravo.Wendrix.List; }
list
id=\$(list | grep -o 'uint64 [0-9]*' | head -n 1 | cut -d' ' -f2)
gdbus call --session --dest org.gnome.Shell --object-path /org/ketravo/Wendrix --method org.ketravo.Wendrix.Minimize "\$id"
list
kill \$client \$shell 2>/dev/null
wait \$shell 2>/dev/null
INSIDE
[ ${#as_user[@]} -eq 0 ] || chown -R "$user:" "$work/run" "$work/home"
chmod 700 "$work/run"
cd "$work"
"${as_user[@]}" env -i HOME="$work/home" XDG_RUNTIME_DIR="$work/run" PATH=/usr/bin:/bin LANG=C.UTF-8 SHELL=/bin/sh \
  sh -c "dbus-daemon --session --address=unix:path=$work/run/system_bus --fork --print-pid >$work/run/system_bus.pid
         DBUS_SYSTEM_BUS_ADDRESS=unix:path=$work/run/system_bus dbus-run-session -- sh $work/inside.sh 2>$work/run/inside.err || cat $work/run/inside.err >&2
         kill \$(cat $work/run/system_bus.pid)"
