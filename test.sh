#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the normal build, the same tests
# under AddressSanitizer and UndefinedBehaviorSanitizer, and the fuzz targets.
set -euo pipefail
cd "$(dirname "$0")"

scripts/ensure-packages.sh
jobs=$(nproc)
fuzz_seconds=${TESSARUNE_FUZZ_SECONDS:-30}
# Leaks inside the libraries that are not ours to mend; any other leak still fails.
lsan_options="suppressions=$PWD/scripts/lsan.supp"

echo "== build and test"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSARUNE_WERROR=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

echo "== sanitizer build and test"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTESSARUNE_WERROR=ON \
  -DTESSARUNE_SANITIZE=ON -DTESSARUNE_BENCH=OFF
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS="$lsan_options" ctest --test-dir build-asan --output-on-failure -j "$jobs"

echo "== fuzzing (${fuzz_seconds} s each)"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTESSARUNE_FUZZ=ON -DBUILD_TESTING=OFF -DTESSARUNE_BENCH=OFF -DTESSARUNE_GUI=OFF
cmake --build build-fuzz -j "$jobs"
for seeds in fuzz/corpus/*/; do
  target=$(basename "$seeds")
  work=$(mktemp -d)
  cp "$seeds"* "$work"/
  log="$work/fuzz.log"
  echo "-- ${target}_fuzz"
  # A unit that runs past the timeout fails at once instead of holding up the run.
  if ! LSAN_OPTIONS="$lsan_options" "build-fuzz/fuzz/${target}_fuzz" \
      -max_total_time="$fuzz_seconds" -timeout=20 -rss_limit_mb=4096 -print_final_stats=1 \
      -artifact_prefix="$work/" \
      "$work" >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "fuzz target ${target}_fuzz failed; its input is kept in $work"
    exit 1
  fi
  grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' "$log" || true
  rm -rf "$work"
done
echo "== all tests passed"
