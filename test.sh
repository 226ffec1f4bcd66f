#!/usr/bin/env bash
# The test command: AddressSanitizer + UndefinedBehaviorSanitizer build and
# ctest, a ThreadSanitizer build of the threaded tests run once, then short
# smoke runs of every fuzz target (clang, libFuzzer).
set -euo pipefail
cd "$(dirname "$0")"
./build.sh --deps-only

jobs=$(nproc)

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZELO_SANITIZE=ON -DZELO_BENCH=OFF
cmake --build build-asan
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd build-asan && ctest --output-on-failure -j"$jobs")

# ThreadSanitizer: only the tests labelled "threaded" and what they load
# (target threaded_tests); any report fails the test that made it.
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZELO_TSAN=ON -DZELO_BENCH=OFF
cmake --build build-tsan --target threaded_tests
(cd build-tsan && TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  ctest -L threaded --output-on-failure -j"$jobs")

cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DZELO_FUZZ=ON -DZELO_SANITIZE=ON -DZELO_TESTS=OFF -DZELO_BENCH=OFF
cmake --build build-fuzz --target fuzzers
shopt -s nullglob
for f in build-fuzz/fuzz/*; do
  [ -x "$f" ] || continue
  name=$(basename "$f")
  corpus=tests/fuzz/corpus/$name
  work=$(mktemp -d)
  [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/
  echo "fuzz smoke: $name"
  "$f" -max_total_time="${FUZZ_SECONDS:-10}" -rss_limit_mb=2048 "$work" >"$work.log" 2>&1 || { tail -50 "$work.log"; exit 1; }
  rm -rf "$work" "$work.log"
done
echo "fuzz smoke runs passed"
