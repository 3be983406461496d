#!/usr/bin/env bash
# Runs a program of the Windows build in the tests' Wine prefix, on a private display:
#   tests/wine/run.sh PROGRAM.exe [ARGS...]
# For instance the profile probe, which plays a script of profile calls against the real
# Windows API and prints each result (its source tells the script's form; a Unix path in it
# reaches Wine through drive Z:):
#   tests/wine/run.sh build/windows/tests/wine/wendrix_profile_probe.exe calls.txt
# Builds nothing (cmake --preset windows && cmake --build build/windows does). The exit code
# is the program's; what Wine itself says goes to standard error.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
[ $# -ge 1 ] || { echo "usage: tests/wine/run.sh PROGRAM.exe [ARGS...]" >&2; exit 2; }
# shellcheck source=wine-env.sh
source "$ROOT/tests/wine/wine-env.sh"
trap wine_env_stop EXIT
trap 'exit 130' INT TERM HUP  # so that the cleanup runs on these too
wine_env_start "$ROOT/build/windows/wine"
wine "$@"
