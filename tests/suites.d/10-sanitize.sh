#!/usr/bin/env bash
# The headless suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake --preset sanitize >/dev/null
cmake --build build/sanitize -j "${JOBS:-2}" --target wendrix_tests
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ./build/sanitize/tests/wendrix_tests --gtest_brief=1
