#!/usr/bin/env bash
# The headless suite built with clang instead of GCC (same -Wall -Wextra -Werror), so that the
# tree stays buildable by both compilers. The Qt and X11 parts are left out to keep CI short;
# the preset linux-clang builds all of it.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake --preset headless-clang >/dev/null
cmake --build build/headless-clang -j "${JOBS:-2}"
ctest --test-dir build/headless-clang --output-on-failure -j "${JOBS:-2}" -LE 'desktop|qt'
