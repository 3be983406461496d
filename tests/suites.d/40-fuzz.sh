#!/usr/bin/env bash
# Fuzzes the profile engine's reader and writer for a short while (FUZZ_SECONDS, 30 by
# default): a clang build of its own with libFuzzer, ASan and UBSan, run on the seed corpus
# in tests/fuzz/corpus. The inputs it finds go to a scratch folder, not into the tree.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
BUILD=${FUZZ_BUILD_DIR:-$ROOT/build/fuzz}
SECONDS_TO_RUN=${FUZZ_SECONDS:-30}

command -v clang++ >/dev/null || { echo "clang++ is missing (tools/packages/fuzz.txt)" >&2; exit 1; }
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DWENDRIX_QT=OFF -DWENDRIX_X11=OFF >/dev/null
cmake --build "$BUILD" --target profile_fuzz -j "${JOBS:-2}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/corpus"
cp "$ROOT"/tests/fuzz/corpus/* "$work/corpus/"
# The target writes (and flushes) a scratch file per input: memory-backed where there is one.
scratch=$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)
trap 'rm -rf "$work" "$scratch"' EXIT
# A crash leaves its input in the build folder (crash-*), to add to the corpus once fixed.
status=0
TMPDIR="$scratch" "$BUILD/tests/fuzz/profile_fuzz" -max_total_time="$SECONDS_TO_RUN" \
  -max_len=4096 -timeout=10 -print_final_stats=1 -artifact_prefix="$BUILD/" "$work/corpus" \
  >"$work/log" 2>&1 || status=$?
grep -E 'Done [0-9]+ runs|stat::number_of_executed_units|ERROR|invariant|SUMMARY|^    #[0-9]+ ' "$work/log" || true
[ "$status" -eq 0 ] || { echo "profile_fuzz failed ($status); full log:" >&2; tail -40 "$work/log" >&2; }
exit "$status"
