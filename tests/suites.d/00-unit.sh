#!/usr/bin/env bash
# The headless suite: the sim desktop and the headless toolkit (every ctest test that needs
# neither Qt nor a desktop), from the Linux build (BUILD_DIR).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${BUILD_DIR:-$root/build/linux}
[ -f "$build/CTestTestfile.cmake" ] || { echo "00-unit: $build is not a configured build" >&2; exit 1; }
ctest --test-dir "$build" --output-on-failure -j "${JOBS:-2}" -LE 'desktop|qt'
