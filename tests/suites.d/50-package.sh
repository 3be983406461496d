#!/usr/bin/env bash
# The packages as a user gets them.
#
# The .deb, made with cpack from the Linux build (BUILD_DIR): its control data and files,
# lintian, the desktop entries (desktop-file-validate) and the man page (man --warnings).
# It is installed into a throwaway root (dpkg-deb -x), and the installed wendrix runs as a
# user would run it, on a private virtual desktop (tests/desktop/x11-session.sh), driven with
# xdotool: it opens, rebuilds its list (F5), hides a client window (Del), unhides it from the
# hidden view (Alt+V H, Ins) and exits (Alt+F X); the client window's state tells whether
# each step worked, and the settings must then be in $XDG_CONFIG_HOME/wendrix/wendrix.INI.
# Every shared object that the running program had loaded must come from a package that
# `apt-get install ./wendrix_*.deb` pulls onto an empty machine: apt's own resolver, run as
# a simulation against an empty package database.
#
# The .zip, when the Windows build exists (build/windows, made by the Wine suite): exactly
# Wendrix.exe and README.txt, and a Wendrix.exe that needs no DLL that Windows lacks.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${BUILD_DIR:-$root/build/linux}
windows_build=${WINDOWS_BUILD_DIR:-$root/build/windows}
client=$build/tests/desktop/wendrix_x11_client
probe_title="Package Probe Window"

fail() { echo "50-package: $*" >&2; exit 1; }
# Waits up to $1 tenths of a second for the command after it to succeed.
wait_until() {
  local tenths=$1 i; shift
  for ((i = 0; i < tenths; i++)); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
  return 1
}

# --- on the virtual desktop: the installed program, driven like a user -------------------
# $1: the work folder with the installed tree in root/; writes loaded.txt (the shared
# objects the program had mapped) there.
managed() { xprop -root _NET_CLIENT_LIST | grep -qw "$1"; }
shown() { managed "$1" && xwininfo -id "$1" | grep -q 'Map State: IsViewable'; }
hidden() { ! managed "$1" && xwininfo -id "$1" | grep -q 'Map State: IsUnMapped'; }
keys() { xdotool key --clearmodifiers "$@"; sleep 0.3; }

drive() {
  local work=$1 program=$1/root/usr/bin/wendrix pid window probe status
  # An installed program's folder is not the user's to write, so the settings file goes to
  # the user's configuration folder. Root writes anywhere: as root, run it as nobody.
  local as_user=()
  mkdir -p "$work/home" "$work/config" "$work/runtime"
  chmod 700 "$work/runtime"
  if [ "$(id -u)" -eq 0 ]; then
    chown 65534:65534 "$work/home" "$work/config" "$work/runtime"
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
  fi
  HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime \
    "${as_user[@]}" "$program" >"$work/wendrix.log" 2>&1 &
  pid=$!
  wait_until 150 xdotool search --pid "$pid" --name '^Ketravo Wendrix$' ||
    { cat "$work/wendrix.log" >&2; fail "the installed wendrix showed no window"; }
  window=$(xdotool search --pid "$pid" --name '^Ketravo Wendrix$' | head -n 1)

  # A window that opens after wendrix: only a rebuilt list can name it.
  "$client" --title "$probe_title" >"$work/client.out" &
  wait_until 100 grep -q '^ready 0x' "$work/client.out" || fail "the test client did not start"
  probe=$(awk '{print $2}' "$work/client.out")
  wait_until 100 managed "$probe" || fail "the test client's window was not managed"

  xdotool windowactivate --sync "$window"
  keys F5
  xdotool type --delay 20 "$probe_title"   # the list's type-ahead selects it
  keys Delete
  wait_until 100 hidden "$probe" || fail "Del did not hide the selected window"

  keys alt+v; keys h                       # View > Hidden Tasks
  xdotool type --delay 20 "$probe_title"
  keys Insert
  wait_until 100 shown "$probe" || fail "Ins did not unhide the window from the hidden view"

  awk '$6 ~ /\.so/ {print $6}' "/proc/$pid/maps" | sort -u >"$work/loaded.txt"
  keys alt+f; keys x                       # File > Exit
  wait_until 100 sh -c "! kill -0 $pid" || fail "File > Exit did not end the program"
  status=0
  wait "$pid" || status=$?
  [ "$status" -eq 0 ] || { cat "$work/wendrix.log" >&2; fail "wendrix ended with status $status"; }
}

# The installed program (/usr/bin/wendrix) as root and as nobody, each with a home of its
# own: each opens, then ends as at log-out (SIGTERM), which saves its settings.
# $1: the work folder; writes root.INI.path and nobody.INI.path there.
installed_users() {
  local work=$1 who pid
  for who in root nobody; do
    local home=$work/installed-$who as_user=()
    mkdir -p "$home/config" "$home/runtime"
    chmod 700 "$home/runtime"
    if [ "$who" = nobody ]; then
      chown -R 65534:65534 "$home"
      as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
    fi
    HOME=$home XDG_CONFIG_HOME=$home/config XDG_RUNTIME_DIR=$home/runtime \
      "${as_user[@]}" /usr/bin/wendrix >"$home/wendrix.log" 2>&1 &
    pid=$!
    wait_until 150 xdotool search --pid "$pid" --name '^Ketravo Wendrix$' ||
      { cat "$home/wendrix.log" >&2; fail "the installed wendrix showed no window for $who"; }
    sleep 0.3
    kill -TERM "$pid"
    wait "$pid" || { cat "$home/wendrix.log" >&2; fail "the installed wendrix did not end cleanly for $who"; }
  done
}

# Root started with a user's home and settings (sudo -E): the settings file beside the
# installed tree's program is a link of the user's to a file only root may read. Root reads
# it and leaves it, and the file behind it, byte for byte as they were.
# $1: the work folder with the installed tree in root/.
root_with_users_link() {
  local work=$1 bin=$1/root/usr/bin pid
  if [ "$(id -u)" -ne 0 ]; then
    echo "  not here: root with a user's settings needs root"
    return 0
  fi
  local secret=$work/root-only.conf link=$bin/wendrix.INI
  printf '[Secret]\r\nkey=root only\r\n' >"$secret"
  chmod 640 "$secret"
  chmod u+w "$bin"
  ln -s "$secret" "$link"
  chown -h 65534:65534 "$link"
  local before
  before=$(sha256sum <"$secret")
  HOME=$work/home XDG_CONFIG_HOME=$work/config "$bin/wendrix" >"$work/root-link.log" 2>&1 &
  pid=$!
  wait_until 150 xdotool search --pid "$pid" --name '^Ketravo Wendrix$' ||
    { cat "$work/root-link.log" >&2; fail "wendrix as root showed no window"; }
  sleep 0.3
  kill -TERM "$pid"
  wait "$pid" || { cat "$work/root-link.log" >&2; fail "wendrix as root did not end cleanly"; }
  [ "$(sha256sum <"$secret")" = "$before" ] && [ "$(stat -c %a "$secret")" = 640 ] ||
    fail "root wrote through a user's link into a file only root may read"
  [ -L "$link" ] || fail "the user's link is no longer a link"
  grep -q "wendrix: The settings file $link is a link of nobody" "$work/root-link.log" ||
    { cat "$work/root-link.log" >&2; fail "root was not told why the settings file is left alone"; }
  rm -f "$link"
  chmod a-w "$bin"
  echo "  root leaves a user's link to a root-only file, and that file, byte for byte as they were"
}

if [ "${1:-}" = --on-desktop ]; then
  drive "$2"
  [ ! -e "$2/root/usr/bin/wendrix.INI" ] || fail "the installed program wrote its settings beside itself"
  root_with_users_link "$2"
  exit 0
fi
if [ "${1:-}" = --installed-on-desktop ]; then
  installed_users "$2"
  exit 0
fi

# --- the .deb ------------------------------------------------------------------------------
for tool in cpack dpkg-deb dpkg-shlibdeps lintian desktop-file-validate man lexgrog readelf \
            xdotool xprop xwininfo setpriv; do
  command -v "$tool" >/dev/null || fail "$tool is missing (tools/packages/package.txt, x11.txt)"
done
[ -f "$build/CPackConfig.cmake" ] || fail "$build is not a configured build"
for f in "$build/wendrix" "$client"; do [ -x "$f" ] || fail "$f is missing; build $build first"; done

work=$(mktemp -d "${TMPDIR:-/tmp}/wendrix-package.XXXXXX")
chmod 755 "$work"   # the installed program runs as another user
cleanup() { chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT

echo "--- .deb"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/deb" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack could not make the .deb"; }
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
# The package's version names the Debian release it is built for: 1.30.0-1~deb13 on Debian 13.
deb_version=$version-$(sed -n 's/^set(CPACK_DEBIAN_PACKAGE_RELEASE "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
if [ "$(. /etc/os-release && echo "$ID")" = debian ]; then
  [ "$deb_version" = "$version-1~deb$(. /etc/os-release && echo "$VERSION_ID")" ] ||
    fail "the package's version $deb_version does not name this Debian release"
fi
arch=$(dpkg --print-architecture)
deb=$work/deb/wendrix_${deb_version}_${arch}.deb
[ -f "$deb" ] || fail "cpack made no $(basename "$deb")"

for field in Package:wendrix "Version:$deb_version" "Architecture:$arch" Section:x11; do
  [ "$(dpkg-deb -f "$deb" "${field%%:*}")" = "${field#*:}" ] ||
    fail "${field%%:*} is '$(dpkg-deb -f "$deb" "${field%%:*}")', not '${field#*:}'"
done

# Exactly these files, where Debian and the desktop look for them.
expected="./usr/bin/wendrix
./usr/share/applications/wendrix.desktop
./usr/share/doc/wendrix/changelog.Debian.gz
./usr/share/doc/wendrix/copyright
./usr/share/doc/wendrix/examples/wendrix-autohide.desktop
./usr/share/doc/wendrix/examples/wendrix-background.desktop
./usr/share/gnome-shell/extensions/wendrix@ketravo/extension.js
./usr/share/gnome-shell/extensions/wendrix@ketravo/metadata.json
./usr/share/icons/hicolor/128x128/apps/wendrix.png
./usr/share/icons/hicolor/16x16/apps/wendrix.png
./usr/share/icons/hicolor/256x256/apps/wendrix.png
./usr/share/icons/hicolor/32x32/apps/wendrix.png
./usr/share/icons/hicolor/48x48/apps/wendrix.png
./usr/share/icons/hicolor/64x64/apps/wendrix.png
./usr/share/icons/hicolor/scalable/apps/wendrix.svg
./usr/share/man/man1/wendrix.1.gz
./usr/share/wendrix/gnome-callers"
actual=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sort)
[ "$actual" = "$expected" ] || { diff <(echo "$expected") <(echo "$actual") >&2 || true; fail "the .deb's files differ (- expected, + found)"; }

lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 ||
  { cat "$work/lintian.log" >&2; fail "lintian finds fault with the .deb"; }
# The project is the maintainer, and the package says under which licence it comes.
[[ "$(dpkg-deb -f "$deb" Maintainer)" == "Ketravo Wendrix maintainers <"*">" ]] ||
  fail "the maintainer is '$(dpkg-deb -f "$deb" Maintainer)', not the Ketravo Wendrix maintainers"

dpkg-deb -x "$deb" "$work/root"
tree=$work/root/usr
for entry in "$tree/share/applications/wendrix.desktop" "$tree/share/doc/wendrix/examples/wendrix-autohide.desktop" \
             "$tree/share/doc/wendrix/examples/wendrix-background.desktop"; do
  desktop-file-validate "$entry" || fail "$(basename "$entry") is not a valid desktop entry"
  grep -qx 'Icon=wendrix' "$entry" || fail "$(basename "$entry") names another icon"
  grep -Eq '^Exec=wendrix( |$)' "$entry" || fail "$(basename "$entry") starts another program"
done
grep -qx 'Exec=wendrix /AUTOHIDE' "$tree/share/doc/wendrix/examples/wendrix-autohide.desktop" ||
  fail "the autostart example does not run the AutoHide pass"
grep -qx 'Exec=wendrix --background' "$tree/share/doc/wendrix/examples/wendrix-background.desktop" ||
  fail "the background autostart example does not start the program in the background"
python3 -c 'import json, sys; m = json.load(open(sys.argv[1])); sys.exit(m.get("uuid") != "wendrix@ketravo")' \
  "$tree/share/gnome-shell/extensions/wendrix@ketravo/metadata.json" || fail "the GNOME Shell extension's metadata is not readable"
# The extension in the form this release's GNOME Shell loads (an ES module from GNOME 45 on), and
# the programs it answers: the package's own.
shell=$(gnome-shell --version 2>/dev/null | sed -n 's/^GNOME Shell \([0-9]*\).*/\1/p')
if [ -n "$shell" ]; then
  form='^function init'; [ "$shell" -lt 45 ] || form='^export default class'
  grep -q "$form" "$tree/share/gnome-shell/extensions/wendrix@ketravo/extension.js" ||
    fail "the GNOME Shell extension is not in the form GNOME Shell $shell loads"
  grep -q "\"$shell\"" "$tree/share/gnome-shell/extensions/wendrix@ketravo/metadata.json" ||
    fail "the GNOME Shell extension's metadata does not name GNOME Shell $shell"
fi
grep -qx /usr/bin/wendrix "$tree/share/wendrix/gnome-callers" || fail "the GNOME Shell extension does not answer /usr/bin/wendrix"
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$tree/share/man/man1/wendrix.1.gz" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "the man page renders with warnings: $warnings"
lexgrog "$tree/share/man/man1/wendrix.1.gz" | grep -q 'wendrix - list, hide' ||
  fail "the man page's NAME section is not one that whatis and apropos can read"
copyright=$tree/share/doc/wendrix/copyright
grep -qx 'License: Expat' "$copyright" && grep -q 'Permission is hereby granted, free of charge' "$copyright" ||
  fail "the copyright file does not give the MIT (Expat) licence"
! grep -rqi 'localhost' "$copyright" <(zcat "$tree/share/doc/wendrix/changelog.Debian.gz") ||
  fail "a placeholder address is left in the copyright file or the changelog"
[ "$(zcat "$tree/share/doc/wendrix/changelog.Debian.gz" | head -n 1 | sed 's/^wendrix (\([^)]*\)).*/\1/')" = "$deb_version" ] ||
  fail "the changelog's latest entry is not version $deb_version"
! readelf -d "$tree/bin/wendrix" | grep -Eq 'RPATH|RUNPATH' ||
  fail "the installed wendrix looks for libraries in the build tree (RPATH)"

echo "--- the installed wendrix on a virtual desktop"
chmod a-w "$tree/bin"
bash "$root/tests/desktop/x11-session.sh" -- bash "$root/tests/suites.d/50-package.sh" --on-desktop "$work"
ini=$work/config/wendrix/wendrix.INI
[ ! -e "$tree/bin/wendrix.INI" ] || fail "the installed program wrote its settings beside itself"
[ -f "$ini" ] || fail "no settings file in \$XDG_CONFIG_HOME/wendrix"
settings=$(tr -d '\r' <"$ini")   # a profile file's lines end in CR LF, as on Windows
if ! { grep -qx 'AlwaysOnTop=1' <<<"$settings" &&
       grep -Eqx 'WinMain=-?[0-9]+, -?[0-9]+, [0-9]+, [0-9]+' <<<"$settings"; }; then
  echo "$settings" >&2
  fail "the settings file lacks the option and the window position saved at exit"
fi

echo "--- the .deb installed with apt, run as root and as a user, and removed"
# It changes the machine: only as root, on a machine where wendrix is not installed, and in CI
# (or when asked, WENDRIX_PACKAGE_INSTALL=1).
if [ "$(id -u)" -ne 0 ] || { [ "${CI:-}" != true ] && [ "${WENDRIX_PACKAGE_INSTALL:-}" != 1 ]; }; then
  echo "  not here: it installs the package on this machine (as root in CI, or WENDRIX_PACKAGE_INSTALL=1)"
elif dpkg-query -W -f='${Status}' wendrix 2>/dev/null | grep -q 'install ok installed'; then
  echo "  not here: wendrix is installed on this machine already"
else
  before=$(ls -A /usr/bin)
  flock /tmp/apt.lock env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "$deb" \
    >"$work/apt-install.log" 2>&1 || { cat "$work/apt-install.log" >&2; fail "apt-get could not install the .deb"; }
  installed_files=$(dpkg -L wendrix)
  status=0
  bash "$root/tests/desktop/x11-session.sh" -- bash "$root/tests/suites.d/50-package.sh" --installed-on-desktop "$work" || status=$?
  leftover=$(comm -13 <(echo "$before" | sort) <(ls -A /usr/bin | sort) | grep -vx wendrix || true)
  flock /tmp/apt.lock env DEBIAN_FRONTEND=noninteractive apt-get remove -y -q wendrix \
    >"$work/apt-remove.log" 2>&1 || { cat "$work/apt-remove.log" >&2; fail "apt-get could not remove wendrix"; }
  [ "$status" -eq 0 ] || fail "the installed program did not run as root and as a user"
  [ -z "$leftover" ] || fail "running the installed program left files beside it: $leftover"
  for who in root nobody; do
    grep -q '^WinMain=' "$work/installed-$who/config/wendrix/wendrix.INI" 2>/dev/null ||
      fail "$who's settings are not in $who's own configuration folder"
  done
  [ "$(stat -c %U "$work/installed-nobody/config/wendrix/wendrix.INI")" = nobody ] ||
    fail "the user's settings file is not the user's"
  # Removed: nothing of the package is left (its folders shared with others aside); the
  # users' own files stay.
  while read -r path; do
    [ -d "$path" ] && continue
    [ ! -e "$path" ] || fail "apt-get remove left $path"
  done <<<"$installed_files"
  [ ! -e /usr/bin/wendrix.INI ] || fail "a settings file is left beside /usr/bin/wendrix"
  echo "  settings only in root's and the user's own folders; nothing beside /usr/bin/wendrix; removal leaves only the users' files"
fi

echo "--- the .deb's dependencies"
# What apt would install for the .deb on a machine with nothing installed.
: >"$work/empty-status"
apt-get -s -o Dir::State::status="$work/empty-status" -o APT::Install-Recommends=false \
  install "$deb" >"$work/apt.log" 2>&1 || { cat "$work/apt.log" >&2; fail "apt cannot install the .deb (run apt-get update?)"; }
awk '$1 == "Inst" {print $2}' "$work/apt.log" | sort -u >"$work/pulled.txt"
# The package that holds a file, or nothing. With /usr merged, a library has two paths, and
# dpkg knows only the one its package gave. Lines that name a diversion ("diversion by libc6
# from: ...", Debian 13's dynamic loader) name no owner.
owner() {
  local path
  for path in "$1" "${1#/usr}" "/usr${1#/usr}"; do
    dpkg-query -S "$path" 2>/dev/null | grep -v '^diversion by ' | head -n 1 | sed 's/[:,].*//' && return 0
  done
  return 0
}
# The shared objects that a program or plugin cannot start without.
needed() {
  ! ldd "$1" | grep 'not found' >&2 || fail "$1 needs libraries that are not there"
  ldd "$1" | awk '$2 == "=>" {print $3} $2 != "=>" && $1 ~ /^\// {print $1}'
}
# Required: the program's libraries, and those of each Qt plugin that the pulled packages
# bring (the xcb platform plugin among them). Whatever else was loaded, a library opened only
# when it is there (libXcursor) or a plugin of a package not pulled, is optional.
grep -q '/qt6/plugins/platforms/libqxcb\.so$' "$work/loaded.txt" || fail "wendrix ran without Qt's xcb platform plugin"
needed "$tree/bin/wendrix" >"$work/required.txt"
optional=
while read -r plugin; do
  if grep -qx "$(owner "$plugin")" "$work/pulled.txt"; then
    { echo "$plugin"; needed "$plugin"; } >>"$work/required.txt"
  else
    optional+=" $(basename "$plugin")"
  fi
done < <(grep '/qt6/plugins/' "$work/loaded.txt")
sort -u -o "$work/required.txt" "$work/required.txt"
missing=0
while read -r file; do
  package=$(owner "$file")
  if [ -z "$package" ]; then
    echo "  $file comes from no package" >&2; missing=1
  elif ! grep -qx "$package" "$work/pulled.txt"; then
    echo "  $file comes from $package, which installing the .deb does not pull" >&2; missing=1
  fi
done <"$work/required.txt"
[ "$missing" -eq 0 ] || fail "the .deb does not depend on all that wendrix needs"
xargs realpath -e <"$work/required.txt" >"$work/required-real.txt" ||
  fail "a shared object that wendrix needs is not there: $(tr '\n' ' ' <"$work/required.txt")"
# Nothing loaded beyond the required (so on Debian 13) is no fault: no grep may end the script.
optional+=$({ grep -vxF -f "$work/required-real.txt" "$work/loaded.txt" || true; } | { grep -v "^$work/" || true; } |
            xargs -r -n 1 basename | sed 's/^/ /' | tr -d '\n')
echo "  $(wc -l <"$work/required.txt") shared objects needed, all from the $(wc -l <"$work/pulled.txt") packages apt pulls"
echo "  loaded when present:${optional:- nothing else}"

# --- the .zip ------------------------------------------------------------------------------
echo "--- .zip"
exe=$windows_build/src/app/win32/Wendrix.exe
if [ ! -f "$windows_build/CPackConfig.cmake" ] || [ ! -f "$exe" ]; then
  echo "  no Windows build in $windows_build (the Wine suite makes it): the .zip is not checked"
  exit 0
fi
cpack --config "$windows_build/CPackConfig.cmake" -G ZIP -B "$work/zip" >"$work/cpack-zip.log" 2>&1 ||
  { cat "$work/cpack-zip.log" >&2; fail "cpack could not make the .zip"; }
zip=$work/zip/Wendrix-${version}-win32.zip
[ -f "$zip" ] || fail "cpack made no $(basename "$zip")"
entries=$(cmake -E tar tf "$zip" | sort | tr '\n' ' ')
[ "$entries" = "README.txt Wendrix.exe " ] || fail "the .zip holds '$entries', not README.txt and Wendrix.exe"
mkdir "$work/unzipped"
(cd "$work/unzipped" && cmake -E tar xf "$zip")
readme=$work/unzipped/README.txt
[ "$(head -n 1 "$readme")" = "Ketravo Wendrix ${version%.*} for Windows"$'\r' ] || fail "README.txt does not name version ${version%.*}"
[ "$(grep -c $'\r$' "$readme")" -eq "$(wc -l <"$readme")" ] || fail "README.txt has lines that do not end in CR LF"
# Linked statically: only DLLs that every Windows has.
dlls=$(i686-w64-mingw32-objdump -p "$work/unzipped/Wendrix.exe" | awk '/DLL Name:/ {print tolower($3)}' | sort -u)
for dll in $dlls; do
  case "$dll" in
    kernel32.dll | user32.dll | gdi32.dll | comctl32.dll | comdlg32.dll | advapi32.dll | shell32.dll | \
    shlwapi.dll | ole32.dll | oleaut32.dll | version.dll | msvcrt.dll | winmm.dll | ws2_32.dll | \
    uxtheme.dll | api-ms-win-*) ;;
    *) fail "Wendrix.exe in the .zip needs $dll, which Windows does not have" ;;
  esac
done
echo "  Wendrix.exe and README.txt; Wendrix.exe needs only $(tr '\n' ' ' <<<"$dlls")"
