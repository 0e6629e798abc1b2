#!/usr/bin/env bash
# Sets up, builds and runs every test: the normal build (warnings are errors), the sanitizer build,
# then every fuzz target for a short fixed time under clang's libFuzzer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)
echo "== build"
bash scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHEARTH_WERROR=ON
echo "== tests"
ctest --test-dir build --output-on-failure --parallel "$jobs"
echo "== sanitizer build (ASan + UBSan)"
bash scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DHEARTH_SANITIZE=ON -DHEARTH_BENCH=OFF
echo "== sanitizer tests"
# Leaks inside Mesa's own libraries are suppressed by library name (the file says which).
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS=suppressions=$PWD/tests/sanitizer/lsan_suppressions.txt \
  ctest --test-dir build-asan --output-on-failure --parallel "$jobs"
echo "== fuzzing (clang, libFuzzer, ASan + UBSan; ${HEARTH_FUZZ_SECONDS:-20} s per target)"
bash scripts/fuzz.sh "${HEARTH_FUZZ_SECONDS:-20}"
