#!/usr/bin/env bash
# Makes a Debian root (debootstrap --variant=minbase, then the packages of the listed files,
# one a line, # comments) and prints its path. Roots are kept in a cache folder outside the
# work tree, one per release and package list (the folder's name holds a hash of both), and
# made afresh when missing: built in a temporary folder beside it and renamed into place only
# when complete, so a killed run never leaves a half root that a later run would take.
# Packages come from the Debian mirror this machine's apt uses (/etc/apt/sources.list*);
# WENDRIX_DEBIAN_MIRROR names another. As root only (debootstrap, chroot).
#
#   tools/debian-root.sh RELEASE [PACKAGE-LIST...]     e.g. trixie tools/packages/debian13/*.txt
#     WENDRIX_ROOT_CACHE   the cache folder (default /var/cache/wendrix)
set -euo pipefail
say() { echo "debian-root: $*" >&2; }
fail() { say "$*"; exit 1; }

[ $# -ge 1 ] || { echo "usage: tools/debian-root.sh RELEASE [PACKAGE-LIST...]" >&2; exit 2; }
release=$1; shift
[ "$(id -u)" -eq 0 ] || fail "making a root needs root (debootstrap, chroot)"
command -v debootstrap >/dev/null || fail "debootstrap is missing (tools/packages/debian-roots.txt)"

# The first Debian archive (not its security archive) in apt's sources, one-line or deb822.
mirror() {
  local files=(/etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources)
  cat "${files[@]}" 2>/dev/null | awk '
    /^[ \t]*deb[ \t]/ { for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:\/\//) { print $i; break } }
    /^URIs:/ { for (i = 2; i <= NF; i++) print $i }' |
    grep -v -e security -e '^file:' | grep '/debian/\?$' | sed -n '1{s:/$::;p}' || true
}
url=${WENDRIX_DEBIAN_MIRROR:-$(mirror)}
[ -n "$url" ] || fail "no Debian mirror in /etc/apt/sources.list*: set WENDRIX_DEBIAN_MIRROR"

packages=$(sed -e 's/#.*//' "$@" </dev/null | tr -s ' \t' '\n' | sed '/^$/d' | sort -u)
key=$(printf '%s\n' "$release" "$url" $packages | sha256sum | cut -c 1-12)
cache=${WENDRIX_ROOT_CACHE:-/var/cache/wendrix}
final=$cache/$release-$key
mkdir -p "$cache"

# One maker at a time per root; whoever waited finds it made.
exec {lock}>"$final.lock"
flock "$lock"
if [ -f "$final/.wendrix-root-complete" ]; then
  echo "$final"
  exit 0
fi
rm -rf "$final" "$final".tmp.*   # what a killed run left
tmp=$(mktemp -d "$final.tmp.XXXXXX")
# A maker killed part-way leaves nothing mounted, and its folder is gone on the next run.
cleanup() { umount -R "$tmp/proc" "$tmp/dev" 2>/dev/null || true; rm -rf "$tmp"; }
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

say "making the $release root in $final (from $url)"
started=$SECONDS
debootstrap --variant=minbase "$release" "$tmp" "$url" >"$tmp.log" 2>&1 ||
  { tail -n 20 "$tmp.log" >&2; rm -f "$tmp.log"; fail "debootstrap of $release failed"; }
rm -f "$tmp.log"
cp /etc/resolv.conf "$tmp/etc/resolv.conf" 2>/dev/null || true
if [ -n "$packages" ]; then
  # shellcheck disable=SC2086  # the package names, one word each
  unshare -m bash -c '
    set -e
    mount -t proc proc "$1/proc"
    mount --rbind /dev "$1/dev"
    root=$1; shift
    chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive LANG=C.UTF-8 \
      sh -c "apt-get update -q && apt-get install -y -q --no-install-recommends \"\$@\" && apt-get clean" _ "$@"
  ' _ "$tmp" $packages >"$cache/$release-$key.apt.log" 2>&1 ||
    { tail -n 30 "$cache/$release-$key.apt.log" >&2; fail "the packages of the $release root did not install (log: $cache/$release-$key.apt.log)"; }
fi
printf '%s\n' $packages >"$tmp/.wendrix-root-complete"
mv -T "$tmp" "$final"
trap - EXIT
say "made $final ($(du -sh "$final" | cut -f 1), in $((SECONDS - started))s)"
echo "$final"
