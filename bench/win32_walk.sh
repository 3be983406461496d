#!/usr/bin/env bash
# The Win32 walk of the top-level windows against a minimal GetWindow lister of the same data,
# under Wine, with 200 windows of another process (bench/win32/). Cross-builds the windows
# preset with the benchmarks (build/windows), then runs in a Wine prefix of its own on a
# private Xvfb display; prints the medians and the ratios, ours to the reference's.
#   bench/win32_walk.sh                     # or WINDOWS=200 RUNS=41 bench/win32_walk.sh
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$root/build/windows}
cd "$root"
cmake --preset windows -DWENDRIX_BENCH=ON >/dev/null
cmake --build "$build" -j "${JOBS:-8}" --target wendrix_win32_walk_bench >/dev/null

# shellcheck source=../tests/wine/wine-env.sh
source "$root/tests/wine/wine-env.sh"
trap wine_env_stop EXIT
trap 'exit 130' INT TERM HUP  # so that the cleanup runs on these too
wine_env_start "$build/bench/win32/wine"
wine "$build/bench/win32/wendrix_win32_walk_bench.exe" --windows "${WINDOWS:-200}" \
    ${RUNS:+--runs "$RUNS"} | tr -d '\r' | awk -v goal=1.3 '
  /^RESULT / {
    printf "\n| Win32 walk, %d windows | wendrix | reference | wendrix / reference |\n", $2
    print "|---|---|---|---|"
    printf "| visible view | %.2f ms | %.2f ms | %.2fx |\n", $3, $4, $3 / $4
    printf "| hidden view | %.2f ms | %.2f ms | %.2fx |\n", $5, $6, $5 / $6
    worst = $3 / $4 > $5 / $6 ? $3 / $4 : $5 / $6
    printf "goal: %.1fx at most; %s\n", goal, worst <= goal ? "met" : "NOT met"
    next
  }
  { print }'
