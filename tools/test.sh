#!/usr/bin/env bash
# Installs what is missing, builds the program, its benchmarks and its tests
# and runs every test, each in the build that finds what it checks: the unit
# tests of every library under AddressSanitizer and UndefinedBehaviorSanitizer,
# the concurrency tests under ThreadSanitizer too, and the fixture sweeps, the
# checks the sanitizers hide and the source checks in the release build, which
# builds only those test programs (cmake/KeloTesting.cmake). Each build prints its time and its slowest
# steps, and the last line sums up the time of every phase (a build that ran
# beside a test run counts its CPU time in the phase that waited for it).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
bash "$here/install-deps.sh"
source "$here/env.sh"
export KELO_BUILD_TIMES=1

# Each phase's wall time and the CPU time (user + system) of everything it ran.
phases=()
last=$(date +%s)
first=$last
times_file=$(mktemp)
background_build=""
# A failed step stops the script: a build still running beside it stops too.
trap 'status=$?; rm -f "$times_file"; if [ -n "$background_build" ]; then kill -- "-$background_build" 2>/dev/null || true; fi; if [ "$status" -ne 0 ]; then report_disk "stopped, exit code $status"; fi' EXIT
# Sets cpu_now to the user and system seconds of this script's finished
# children: the second line of `times`, run in this shell (a subshell or a
# pipe would count its own children only).
read_cpu() {
  times >"$times_file"
  cpu_now=$(sed -n 2p "$times_file" | awk '{
    total = 0
    for (i = 1; i <= 2; ++i) { split($i, t, "m"); total += t[1] * 60 + t[2] }
    printf "%d", total }')
}
read_cpu
last_cpu=$cpu_now
first_cpu=$cpu_now
phase_done() {
  local now
  now=$(date +%s)
  read_cpu
  phases+=("$1 $((now - last)) s ($(((cpu_now - last_cpu) / 60)) CPU-min)")
  last=$now
  last_cpu=$cpu_now
}

# The next build starts beside each test run, at a lower priority and starting
# no step while the machine is busy: the tests keep the processors (and the
# memory) they need, and the build takes what their slower end leaves idle.
# When the tests are done, that build stops and the rest of it runs at full
# width (ninja goes on where it stopped); its output goes to a log.
background_args=()
background_log_from=0
start_background_build() {
  background_args=("$@")
  mkdir -p "$1"
  background_log_from=0
  if [ -f "$1/.ninja_log" ]; then background_log_from=$(wc -l <"$1/.ninja_log"); fi
  # Its own process group, so that the whole build can be stopped.
  KELO_LOAD_LIMIT="$JOBS" KELO_BUILD_TIMES=0 setsid nice -n 10 \
    bash -c 'source "$0/tools/env.sh"; configure_and_build "$@"' "$KELO_ROOT" "$@" >"$1.beside-tests.log" 2>&1 &
  background_build=$!
}
finish_background_build() {
  local pid=$background_build
  background_build=""
  if kill -0 "$pid" 2>/dev/null; then
    kill -TERM -- "-$pid" 2>/dev/null || true
  fi
  wait "$pid" 2>/dev/null || true
  KELO_BUILD_LOG_FROM=$background_log_from configure_and_build "${background_args[@]}"
}

# A CI run builds each folder once: when a build is done, its object files
# (6 GB in a sanitizer build) and any precompiled headers go, so that the test
# programs are all that a build holds while the next one grows. Elsewhere they
# stay for the next build. The free space is printed beside, so that a full
# disk shows where, and once more when a step fails.
report_disk() {
  echo "disk: $(df -BM --output=avail "$KELO_ROOT" | tail -1 | tr -d ' ') free, build folders $(du -sm "$KELO_ROOT/build" 2>/dev/null | cut -f1)M, compiler cache $(du -sm "$(ccache -k cache_dir 2>/dev/null || echo "$HOME/.cache/ccache")" 2>/dev/null | cut -f1)M ($1)"
}
drop_intermediates() {
  if [ "${CI:-}" = true ]; then
    find "$1" \( -name '*.o' -o -name '*.gch' \) -delete
  fi
  report_disk "$(basename "$1") built"
}
# A CI run's build whose tests all passed is not needed again: it goes before
# the next build grows (a failed one stays, to be looked into).
drop_tested_build() {
  if [ "${CI:-}" = true ]; then
    rm -rf "$1"
  fi
  report_disk "$(basename "$1") tested"
}
report_disk "before the builds"

# ctest starts the tests that took longest first, by the times it kept of
# earlier runs in a build folder. A fresh folder has none, and a test of
# minutes started last holds the whole run up after every other is done: the
# times of the slow tests measured in one run of CI are given to a build
# folder that has none of its own (tools/test-costs/, one file a label).
seed_test_costs() {
  local data="$1/Testing/Temporary/CTestCostData.txt"
  if [ ! -f "$data" ]; then
    mkdir -p "$(dirname "$data")"
    cp "$here/test-costs/$2.txt" "$data"
  fi
}

configure_and_build "$KELO_ROOT/build/release" Release -- kelocli benchmarks release_tests
drop_intermediates "$KELO_ROOT/build/release"
phase_done "release build"
# A test's timeout only stops a hung test: the sanitizer builds run several
# times slower, and a test machine may be loaded three times over.
release_timeout=600
sanitized_timeout=1800
start_background_build "$KELO_ROOT/build/asan" RelWithDebInfo -DKELO_SANITIZE=ON -- sanitized_tests
seed_test_costs "$KELO_ROOT/build/release" release
(cd "$KELO_ROOT/build/release" && ctest --no-tests=error --output-on-failure -j "$JOBS" --timeout "$release_timeout" -L release)
drop_tested_build "$KELO_ROOT/build/release"
phase_done "release tests"
finish_background_build
drop_intermediates "$KELO_ROOT/build/asan"
phase_done "rest of the ASan/UBSan build"

# The sanitizers' record of the thread-local blocks of a library loaded at run
# time (the JPEG library that Qt's image plugin loads where a PDF embeds a
# picture on the main thread) can name a block that is not there, and the leak
# checker's stop-the-world tracer then crashes at the program's exit, every
# time. Our thread-local data lives in the libraries linked at start, whose
# blocks the leak checker scans as static TLS without that record.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0:suppressions=$here/asan.supp"
export LSAN_OPTIONS="suppressions=$here/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$here/tsan.supp"
start_background_build "$KELO_ROOT/build/tsan" RelWithDebInfo -DKELO_TSAN=ON -DKELO_BUILD_BENCHMARKS=OFF -- tsan_tests
asan_log="$KELO_ROOT/build/asan/asan-tests.log"
seed_test_costs "$KELO_ROOT/build/asan" sanitized
if ! (cd "$KELO_ROOT/build/asan" && ctest --no-tests=error --output-on-failure -j "$JOBS" --timeout "$sanitized_timeout" -L sanitized 2>&1 | tee "$asan_log"); then
  # LeakSanitizer's stop-the-world tracer can itself crash at a process's
  # exit after every test of it passed (google/sanitizers#1353). Only then are
  # the failed tests run once more, and they must pass; any other failure
  # stands.
  if ! grep -q "LeakSanitizer has encountered a fatal error" "$asan_log"; then
    exit 1
  fi
  echo "The leak checker's tracer crashed at a test program's exit: running the failed tests once more"
  (cd "$KELO_ROOT/build/asan" && ctest --rerun-failed --output-on-failure -j "$JOBS" --timeout "$sanitized_timeout")
fi
drop_tested_build "$KELO_ROOT/build/asan"
phase_done "ASan/UBSan tests"
finish_background_build
drop_intermediates "$KELO_ROOT/build/tsan"
phase_done "rest of the TSan build"

seed_test_costs "$KELO_ROOT/build/tsan" tsan
(cd "$KELO_ROOT/build/tsan" && ctest --no-tests=error --output-on-failure -j "$JOBS" --timeout "$sanitized_timeout" -L tsan)
drop_tested_build "$KELO_ROOT/build/tsan"
phase_done "TSan tests"

summary=$(printf '%s, ' "${phases[@]}")
echo "times: ${summary}total $((last - first)) s, $(((last_cpu - first_cpu) / 60)) CPU-min (load average now: $(cut -d' ' -f1-3 /proc/loadavg))"
