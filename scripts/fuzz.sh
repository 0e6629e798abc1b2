#!/usr/bin/env bash
# fuzz.sh [SECONDS] [BUILD_DIR]: builds every fuzz target with clang and libFuzzer (libraries
# instrumented, ASan + UBSan), then runs each for SECONDS (default 20) from its seed corpus.
# Prints executions and coverage per target; exits non-zero on any crash, leak or UB report, whose
# input is left in BUILD_DIR/fuzz-artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
dir=${2:-build-fuzz}
targets=()
for src in tests/fuzz/*_fuzz.cpp; do
  name=$(basename "$src" _fuzz.cpp)
  targets+=("$name")
done
cmake -S . -B "$dir" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DHEARTH_LIBFUZZER=ON \
  -DHEARTH_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$dir" --parallel "$(nproc)" --target "${targets[@]/#/fuzz_}"
mkdir -p "$dir/fuzz-artifacts" "$dir/fuzz-logs"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export ASAN_OPTIONS=detect_leaks=1
export LSAN_OPTIONS="suppressions=$PWD/tests/fuzz/lsan.supp"
run_one() {
  local name=$1 work="$dir/fuzz-work/$1"
  rm -rf "$work" && mkdir -p "$work"
  # New inputs go to the work folder; the seed corpus in the tree is only read.
  "$dir/tests/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$dir/fuzz-artifacts/$name-" "$work" "tests/fuzz/corpus/$name" >"$dir/fuzz-logs/$name.log" 2>&1
}
failed=()
printf '%-18s %12s %8s %8s %s\n' target execs cov ft result
for name in "${targets[@]}"; do
  result=ok
  run_one "$name" || result=FAILED
  log="$dir/fuzz-logs/$name.log"
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)
  last=$(grep -E '^#[0-9]+' "$log" | tail -1)
  cov=$(echo "$last" | grep -o 'cov: [0-9]*' | grep -o '[0-9]*' || true)
  ft=$(echo "$last" | grep -o 'ft: [0-9]*' | grep -o '[0-9]*' || true)
  printf '%-18s %12s %8s %8s %s\n' "$name" "${execs:-?}" "${cov:-?}" "${ft:-?}" "$result"
  [ "$result" = ok ] || failed+=("$name")
done
echo "fuzz: $(( ${#targets[@]} - ${#failed[@]} )) passed, ${#failed[@]} failed"
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: failures in ${failed[*]}; logs in $dir/fuzz-logs, inputs in $dir/fuzz-artifacts" >&2
  for name in "${failed[@]}"; do grep -E 'ERROR|runtime error|SUMMARY' "$dir/fuzz-logs/$name.log" | head -5 >&2 || true; done
  exit 1
fi
