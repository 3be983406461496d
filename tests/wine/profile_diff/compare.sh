#!/usr/bin/env bash
# Runs profile_diff built for Linux (our engine) and for Windows (the real calls, under Wine
# in the caller's WINEPREFIX) on fresh folders and compares what they print. Lines marked
# "info:" are shown, not compared. Exit status 1 when the compared lines differ.
#   compare.sh LINUX_PROFILE_DIFF WINDOWS_PROFILE_DIFF_EXE
set -euo pipefail
linux_bin=$1
windows_exe=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/linux" "$work/windows"

"$linux_bin" "$work/linux" >"$work/linux.out"
WINEDEBUG=-all wine "$windows_exe" "$(winepath -w "$work/windows")" 2>/dev/null | tr -d '\r' >"$work/windows.out"

grep -v '^info: ' "$work/linux.out" >"$work/linux.compared"
grep -v '^info: ' "$work/windows.out" >"$work/windows.compared"
echo "profile_diff: $(wc -l <"$work/linux.compared") operations compared; not compared (ours / Windows):"
diff <(grep '^info: ' "$work/linux.out") <(grep '^info: ' "$work/windows.out") | sed 's/^/  /' || true
if ! diff -u --label ours --label windows "$work/linux.compared" "$work/windows.compared"; then
  echo "profile_diff: our engine and the Windows calls differ (above)" >&2
  exit 1
fi
echo "profile_diff: the same results"
