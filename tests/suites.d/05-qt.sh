#!/usr/bin/env bash
# The Qt renderer's tests on Qt's offscreen platform (no display), from the Linux build.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${BUILD_DIR:-$root/build/linux}
[ -f "$build/CTestTestfile.cmake" ] || { echo "05-qt: $build is not a configured build" >&2; exit 1; }
ctest --test-dir "$build" --output-on-failure -j "${JOBS:-2}" -L qt --no-tests=error
