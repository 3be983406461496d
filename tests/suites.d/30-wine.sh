#!/usr/bin/env bash
# The Windows build under Wine: cross-builds the windows preset (build/windows), then runs
# in a private 32-bit Wine prefix on a private Xvfb display
#   wendrix_tests.exe        the portable suite (sim desktop, headless toolkit)
#   wendrix_win32_tests.exe  the win32 backends against real windows, controls and profile
#                            files, and Wendrix.exe itself
# The packages come from tools/packages/wine.txt; this script installs nothing.
#
# WENDRIX_WINDOWS_BUILD_DIR names a windows build made beforehand (elsewhere, say, on the
# host of a Debian 13 root that has Wine 10 but no cross compiler): it is used as it is, not
# built. Each Wine version keeps a prefix of its own there (wine/VERSION/).
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cd "$ROOT"
JOBS=${JOBS:-$(nproc 2>/dev/null || echo 2)}
BUILD="${WENDRIX_WINDOWS_BUILD_DIR:-$ROOT/build/windows}"
SUITE_TIMEOUT=${WENDRIX_WINE_TIMEOUT:-240}  # seconds for each test program

started=$SECONDS
if [ -z "${WENDRIX_WINDOWS_BUILD_DIR:-}" ]; then
    cmake --preset windows >/dev/null
    cmake --build "$BUILD" -j "$JOBS"
elif [ ! -f "$BUILD/tests/wine/wendrix_win32_tests.exe" ]; then
    echo "WENDRIX_WINDOWS_BUILD_DIR=$BUILD holds no windows build" >&2
    exit 1
fi
built=$SECONDS
wine_version=$(wine --version)
echo "--- $wine_version"
WINE_DIR="$BUILD/wine/$wine_version"

source tests/wine/wine-env.sh
program_dir=
cleanup() {
    wine_env_stop
    [ -n "$program_dir" ] && rm -rf "$program_dir"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP  # so that the cleanup runs on these too
wine_env_start "$WINE_DIR"
ready=$SECONDS

# The program under test, where the test can copy it from (a Windows path, through Z:).
program_dir=$(mktemp -d "$WINE_DIR/program.XXXXXX")
cp "$BUILD/src/app/win32/Wendrix.exe" "$program_dir/"
WENDRIX_EXE="Z:$(printf '%s' "$program_dir/Wendrix.exe" | tr '/' '\\')"
export WENDRIX_EXE

status=0
run_suite() {
    local name=$1 exe=$2 start=$SECONDS
    echo "--- $name"
    if ! timeout "$SUITE_TIMEOUT" wine "$exe" --gtest_brief=1; then
        echo "$name failed (or ran past ${SUITE_TIMEOUT}s)" >&2
        status=1
    fi
    echo "--- $name: $((SECONDS - start))s"
}
run_suite "Portable suite under Wine" "$BUILD/tests/wendrix_tests.exe"
run_suite "Windows suite under Wine" "$BUILD/tests/wine/wendrix_win32_tests.exe"

# The profile probe (for comparing another profile engine with the real one) still plays a
# script: a write, a read of it in another letter case, and a missing key's default.
echo "--- Profile probe"
probe_dir=$(mktemp -d "$WINE_DIR/probe.XXXXXX")
printf 'private-write\tS\tKey\t v \t%s\nprivate-read\ts\tKEY\tdef\t8\t%s\nprivate-read\tS\tNone\tdef\t8\t%s\n' \
    "$probe_dir/p.ini" "$probe_dir/p.ini" "$probe_dir/p.ini" >"$probe_dir/calls.txt"
probe_out=$(timeout 60 wine "$BUILD/tests/wine/wendrix_profile_probe.exe" "$probe_dir/calls.txt" | tr -d '\r')
rm -rf "$probe_dir"
if [ "$probe_out" != "$(printf '1\n1\tv\\x00\\xFF\n3\tdef\\x00\\xFF')" ]; then
    echo "the profile probe answered: $probe_out" >&2
    status=1
fi

# Our Linux profile engine against the real profile calls, on the same operations and files.
echo "--- Profile engine against the Windows profile calls"
linux_diff=${BUILD_DIR:-$ROOT/build/linux}/tests/wine/profile_diff/profile_diff
if [ -x "$linux_diff" ]; then
    bash tests/wine/profile_diff/compare.sh "$linux_diff" "$BUILD/tests/wine/profile_diff/profile_diff.exe" || status=1
else
    echo "$linux_diff is missing" >&2
    status=1
fi

echo "Wine suite: build $((built - started))s, prefix and display $((ready - built))s," \
     "tests $((SECONDS - ready))s, in all $((SECONDS - started))s"
exit $status
