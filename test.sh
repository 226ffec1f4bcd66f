#!/usr/bin/env bash
# The test command. One clang build tree (build-test) serves the tests and
# the fuzz targets: every library is compiled with AddressSanitizer +
# UndefinedBehaviorSanitizer and libFuzzer's coverage, the tests link the
# sanitizers alone, the fuzz targets libFuzzer too. ctest runs every test
# there, the longest first; a ThreadSanitizer build (build-test-tsan) of the
# threaded tests runs those once, beside short smoke runs of every fuzz
# target, as many at once as there are cores.
#   FUZZ_SECONDS  seconds per fuzz target (default 10)
# Each stage prints its wall and CPU time and the load average; a table of
# all stages closes the run.
set -euo pipefail
cd "$(dirname "$0")"

jobs=$(nproc)
stages=()

# CPU seconds used by the finished children of this shell so far (times
# runs in this shell: a subshell would count its own children only).
timesfile=$(mktemp)
child_cpu() { times >"$timesfile"; }
child_cpu_last() {
  awk 'NR == 2 {
    t = 0
    for (i = 1; i <= 2; i++) { split($i, a, /[ms]/); t += a[1] * 60 + a[2] }
    printf "%.1f", t }' "$timesfile"
}

# stage <name> <command...>: runs the command and keeps its figures.
stage() {
  local name=$1; shift
  local t0 c0 t1 c1 load
  echo "=== $name"
  t0=$(date +%s.%N); child_cpu; c0=$(child_cpu_last)
  local rc=0
  "$@" || rc=$?
  t1=$(date +%s.%N); child_cpu; c1=$(child_cpu_last)
  load=$(cut -d' ' -f1-3 /proc/loadavg)
  local row
  row=$(awk -v n="$name" -v t0="$t0" -v t1="$t1" -v c0="$c0" -v c1="$c1" -v l="$load" \
    'BEGIN { printf "%-24s %8.0f %8.0f   %s", n, t1 - t0, c1 - c0, l }')
  [ "$rc" -eq 0 ] || row="$row   FAILED"
  echo "=== $row"
  stages+=("$row")
  return "$rc"
}

summary() {
  echo
  echo "stage                     wall s    CPU s   load average (1/5/15 min) at end"
  printf '%s\n' "${stages[@]}"
  echo "cores: $jobs"
  rm -f "$timesfile"
}
trap summary EXIT

# intercept_tls_get_addr=0: LeakSanitizer (LLVM 14) watches the C library
# hand each thread its copy of a loaded library's thread-local data, so as
# to scan the copy at exit. It knows how to find a copy's size only in old C
# libraries: a copy that starts 16 bytes past a page boundary it takes for
# one with a header of start and size in the 16 bytes in front, but with
# glibc 2.36 those bytes are the heap block's own header, and the leak check
# crashes reading the range they make up ("Tracer caught signal 11"), after
# every test passed, in whichever program the heap layout puts a copy there.
# Without the watch the check loses nothing: it found no size for any other
# copy either, and takes the copies, which are heap blocks, and what they
# point to as reachable all the same (tests/leakcheck: no crash for a copy
# placed there, no false leak, a lost block still reported).
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1:intercept_tls_get_addr=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

stage "packages" ./build.sh --deps-only

clang_tree() {
  cmake -S . -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_C_FLAGS_DEBUG=-gline-tables-only -DCMAKE_CXX_FLAGS_DEBUG=-gline-tables-only \
    -DZELO_TEST_PCH=ON -DZELO_STD_PCH=ON -DZELO_LLD=ON -DZELO_BENCH=OFF "${@:2}"
}
build_jobs=$((2 * jobs + 2))
test_jobs=$((2 * jobs))

# Everything but the benchmarks: the kit, the tests and the fuzz targets.
stage "asan build" eval 'clang_tree build-test -DZELO_SANITIZE=ON -DZELO_FUZZ=ON && cmake --build build-test -j"$build_jobs"'
stage "asan tests" eval '(cd build-test && ctest --output-on-failure -j"$test_jobs")'

# ThreadSanitizer: only the tests labelled "threaded" and what they load
# (target threaded_tests); any report fails the test that made it.
stage "tsan build" eval 'clang_tree build-test-tsan -DZELO_TSAN=ON && cmake --build build-test-tsan --target threaded_tests -j"$build_jobs"'

# One smoke run per fuzz target, seeded from tests/fuzz/corpus/<name>.
fuzz_one() {
  local f=$1 name work
  name=$(basename "$f")
  work=$(mktemp -d)
  [ -d "tests/fuzz/corpus/$name" ] && cp -r "tests/fuzz/corpus/$name"/. "$work"/
  if "$f" -max_total_time="${FUZZ_SECONDS:-10}" -rss_limit_mb=2048 "$work" >"$work.log" 2>&1; then
    echo "fuzz smoke: $name passed"
    rm -rf "$work" "$work.log"
  else
    echo "fuzz smoke: $name FAILED"; tail -50 "$work.log"; return 1
  fi
}
export -f fuzz_one
fuzz_all() {
  find build-test/fuzz -maxdepth 1 -type f -executable -print0 | sort -z |
    xargs -0 -r -n1 -P"$jobs" bash -c 'fuzz_one "$1" || exit 255' _ || return 1
  echo "fuzz smoke runs passed"
}

# The threaded tests wait on simulated frame periods a good part of their
# time: the fuzz smoke runs go beside them, and their report follows
# ctest's.
tsan_tests_and_fuzz() {
  local fuzzlog rc=0 fuzzrc=0
  fuzzlog=$(mktemp)
  fuzz_all >"$fuzzlog" 2>&1 &
  local fuzzpid=$!
  (cd build-test-tsan && TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
    ctest -L threaded --output-on-failure -j"$test_jobs") || rc=$?
  wait "$fuzzpid" || fuzzrc=$?
  cat "$fuzzlog"; rm -f "$fuzzlog"
  [ "$rc" -eq 0 ] && [ "$fuzzrc" -eq 0 ]
}
stage "tsan tests + fuzz smoke" tsan_tests_and_fuzz
