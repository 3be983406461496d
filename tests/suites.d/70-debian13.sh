#!/usr/bin/env bash
# Debian 13 (trixie): the tree built with that release's compiler and Qt in a Debian 13 root
# (tools/debian-root.sh, the packages of tools/packages/debian13/), and suites run inside it;
# then the package of each release installed with apt on a fresh root of that release.
#
# The root is kept in a cache (see tools/debian-root.sh) and used through an overlay, so every
# run starts from the same root and leaves it as it was. The source is seen read-only; the
# build goes to build/debian13, never mixed with the host's build/linux. Each suite runs in
# mount, network and PID namespaces of its own, with a private /tmp, /tmp/.X11-unix, /dev/shm
# and /run: the desktops' XWayland displays never meet those of the host or of another suite,
# and whatever a suite leaves running ends with it. Logs: build/test-logs/debian13/.
#
#   DEBIAN13_SUITES     the suites to run inside the root (the names of tests/suites.d/NN-NAME.sh)
#   WENDRIX_SUITE_LOCK  a lock file each step here (the root, the build, each suite, each
#                       fresh root) holds while it runs: ./dev sets it when it runs this
#                       beside its own suites on few cores, so that the two take turns
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# sway joins once its suite passes every time on sway 1.10: now, in about one run of ten
# (more on a busy machine), a test fails because sway does not list its XWayland client's
# window within 10 s. gnome joins once GNOME 48's XWayland starts for the suite's X client
# in this root's namespaces (it does in a root entered by hand; here "the X client did not
# start"). DEBIAN13_SUITES="... sway gnome" runs them.
suites=${DEBIAN13_SUITES:-unit kwin package labwc}
build=$root/build/debian13
logs=$root/build/test-logs/debian13
jobs=${JOBS:-2}

fail() { echo "70-debian13: $*" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || fail "the Debian 13 suites need root (debootstrap, chroot, namespaces)"
for tool in unshare chroot flock cpack; do
  command -v "$tool" >/dev/null || fail "$tool is missing"
done

# Runs the command holding WENDRIX_SUITE_LOCK, when it is set.
taking_turns() {
  [ -n "${WENDRIX_SUITE_LOCK:-}" ] || { "$@"; return; }
  local lock status=0
  exec {lock}>"$WENDRIX_SUITE_LOCK"
  # Never stuck behind a suite that someone left holding it.
  flock -w 900 "$lock" || echo "  (the suite lock stayed taken for 15 minutes: running beside it)" >&2
  "$@" || status=$?
  exec {lock}>&-
  return "$status"
}

trixie=$(taking_turns bash "$root/tools/debian-root.sh" trixie "$root"/tools/packages/debian13/*.txt)
mkdir -p "$build" "$logs"
work=$(mktemp -d /var/tmp/wendrix-debian13.XXXXXX)
# The mounts live in the namespaces of in_root, which end with each command.
cleanup() {
  local rc=$?
  rm -rf "$work"
  exit "$rc"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# in_root NAME LOWER COMMAND...: runs COMMAND (sh -c text, its arguments after it) in a copy
# of the root LOWER (an overlay whose changes are in $work/NAME), with the source at /src
# (read-only), build/debian13 at /build, $work/share at /share, in namespaces of its own.
# The host's Windows build (build/windows, from the Wine suite) is not the root's: the package
# suite there looks for one in /build/windows, where there is none.
# WENDRIX_NET=1 keeps the host's network (for apt), else the command has none.
in_root() {
  local name=$1 lower=$2; shift 2
  local mnt=$work/mnt/$name upper=$work/$name
  mkdir -p "$mnt" "$upper/upper" "$upper/work" "$work/share"
  local net=-n
  [ "${WENDRIX_NET:-0}" = 1 ] && net=
  # shellcheck disable=SC2016  # expanded in the namespace
  unshare -m $net -p -f --kill-child bash -c '
    set -e
    lower=$1 upper=$2 mnt=$3 src=$4 build=$5 share=$6; shift 6
    mount --make-rprivate /
    mount -t overlay overlay -o "lowerdir=$lower,upperdir=$upper/upper,workdir=$upper/work" "$mnt"
    mkdir -p "$mnt/src" "$mnt/build" "$mnt/share"
    mount --bind "$src" "$mnt/src" && mount -o remount,bind,ro "$mnt/src"
    mount --bind "$build" "$mnt/build"
    mount --bind "$share" "$mnt/share"
    mount -t proc proc "$mnt/proc"
    mount --rbind /dev "$mnt/dev"
    mount -t tmpfs -o mode=1777 tmpfs "$mnt/dev/shm"
    mount -t tmpfs -o mode=1777 tmpfs "$mnt/tmp"
    mkdir -m 1777 "$mnt/tmp/.X11-unix"
    mount -t tmpfs -o mode=755 tmpfs "$mnt/run"
    [ -z "$WENDRIX_NET" ] || cp /etc/resolv.conf "$mnt/etc/resolv.conf"
    command=$1; shift
    exec chroot "$mnt" /usr/bin/env -i PATH=/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin HOME=/root \
      LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive JOBS="$JOBS" CI="$CI" BUILD_DIR=/build/linux \
      WINDOWS_BUILD_DIR=/build/windows WENDRIX_PACKAGE_INSTALL=1 /bin/sh -c "$command" _ "$@"
  ' _ "$lower" "$upper" "$mnt" "$root" "$build" "$work/share" "$@"
}
export JOBS=$jobs CI=${CI:-} WENDRIX_NET=

# Runs STEP's command with its output in $logs/STEP.log, shown when it fails.
step() {
  local name=$1 start=$SECONDS status=0; shift
  "$@" >"$logs/$name.log" 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then
    cat "$logs/$name.log" >&2
    echo "70-debian13: $name failed (status $status); its log: $logs/$name.log" >&2
    return "$status"
  fi
  echo "  $name passed in $((SECONDS - start))s"
}

echo "--- Debian 13: build ($trixie)"
step build taking_turns in_root build "$trixie" '
  cmake -S /src -B /build/linux -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null &&
  cmake --build /build/linux -j "$JOBS"'

echo "--- Debian 13: suites ($suites)"
failed=()
for name in $suites; do
  script=$(ls "$root"/tests/suites.d/[0-9]*-"$name".sh 2>/dev/null | head -n 1 || true)
  if [ -z "$script" ]; then
    echo "  $name skipped: there is no suite named $name"
    continue
  fi
  step "$name" taking_turns in_root "suite-$name" "$trixie" 'bash "$1"' "/src/tests/suites.d/$(basename "$script")" || failed+=("$name")
done

echo "--- each release's package on a fresh root of that release"
rm -rf "$build/packages"
step package-debian13 taking_turns in_root package "$trixie" \
  'cpack --config /build/linux/CPackConfig.cmake -G DEB -B /build/packages >/dev/null && ls /build/packages/*.deb' ||
  failed+=(package-debian13)
# The host's package (Debian 12's), from its build; ./dev builds build/linux under the same lock.
host_package() {
  flock "$root/build/.linux.lock" sh -c '
    cd "$1" && cmake --preset linux >/dev/null && cmake --build build/linux -j "$2" >/dev/null &&
    cpack --config build/linux/CPackConfig.cmake -G DEB -B "$3" >/dev/null' _ "$root" "$jobs" "$work/share/host"
  ls "$work/share/host"/*.deb
}
step package-host taking_turns host_package || failed+=(package-host)

# fresh_install RELEASE DEB CLIENT: apt installs DEB on a fresh minbase root of RELEASE, and
# the installed wendrix says its version and lists the window of the test client CLIENT (built
# on RELEASE) on a private Xvfb, installed after the package, so that nothing of it hides a
# missing dependency.
fresh_install() {
  local release=$1 deb=$2 client=$3 fresh
  fresh=$(bash "$root/tools/debian-root.sh" "$release")
  mkdir -p "$work/share/$release"
  cp "$deb" "$client" "$work/share/$release/"
  WENDRIX_NET=1 in_root "fresh-$release" "$fresh" '
    set -e
    deb=/share/$1/$(basename "$2")
    apt-get update -q >/dev/null
    apt-get install -y -q --no-install-recommends "$deb" >/tmp/apt.log 2>&1 || { cat /tmp/apt.log; exit 1; }
    echo "apt-get install ./$(basename "$deb"): installed $(dpkg-query -W -f="\${Version}" wendrix)"
    wendrix --version
    apt-get install -y -q --no-install-recommends xvfb >/tmp/apt-xvfb.log 2>&1 || { cat /tmp/apt-xvfb.log; exit 1; }
    # Without the network from here: the display is reached by nothing else.
    unshare -n sh -c "
      set -e
      Xvfb :7 -nolisten tcp >/tmp/xvfb.log 2>&1 &
      xvfb=\$!
      i=0; until [ -S /tmp/.X11-unix/X7 ]; do i=\$((i + 1)); [ \$i -lt 100 ] || { echo Xvfb did not start; exit 1; }; sleep 0.1; done
      export DISPLAY=:7
      /share/$1/wendrix_x11_client --title \"Fresh Root Probe\" >/tmp/client.out &
      client=\$!
      i=0; until grep -q ^ready /tmp/client.out; do i=\$((i + 1)); [ \$i -lt 100 ] || { echo the test client did not start; exit 1; }; sleep 0.1; done
      wendrix --list >/tmp/list.out
      grep -qx \"Fresh Root Probe\" /tmp/list.out || { cat /tmp/list.out; echo wendrix --list does not name the probe window; exit 1; }
      echo wendrix --list: the probe window listed
      kill \$client \$xvfb"
  ' "$release" "$deb"
}
host_deb=$(ls "$work/share/host"/*.deb 2>/dev/null | head -n 1 || true)
trixie_deb=$(ls "$build/packages"/*.deb 2>/dev/null | head -n 1 || true)
client=tests/desktop/wendrix_x11_client
for triple in "$(. /etc/os-release && echo "$VERSION_CODENAME"):$host_deb:$root/build/linux/$client" \
              "trixie:$trixie_deb:$build/linux/$client"; do
  IFS=: read -r release deb client_file <<<"$triple"
  if [ -z "$deb" ]; then
    echo "  fresh-$release: no package to install"; failed+=("fresh-$release")
    continue
  fi
  step "fresh-$release" taking_turns fresh_install "$release" "$deb" "$client_file" || failed+=("fresh-$release")
  grep -h '^apt-get install\|^wendrix ' "$logs/fresh-$release.log" | sed 's/^/    /'
done

[ ${#failed[@]} -eq 0 ] || fail "failed on Debian 13: ${failed[*]}"
