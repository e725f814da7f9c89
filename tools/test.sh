#!/usr/bin/env bash
# Installs what is missing, builds everything (tests and benchmarks included)
# and runs every test; the core utilities run a second time under
# AddressSanitizer and UndefinedBehaviorSanitizer, and the concurrency tests a
# third time under ThreadSanitizer. Each build prints its time and its slowest
# steps, and the last line sums up the time of every phase.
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
trap 'rm -f "$times_file"' EXIT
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

configure_and_build "$KELO_ROOT/build/release" Release
phase_done "release build"
# A test's timeout only stops a hung test: the sanitizer builds run several
# times slower, and a test machine may be loaded three times over.
release_timeout=600
sanitized_timeout=1800
(cd "$KELO_ROOT/build/release" && ctest --no-tests=error --output-on-failure -j "$JOBS" --timeout "$release_timeout")
phase_done "release tests"

configure_and_build "$KELO_ROOT/build/asan" RelWithDebInfo -DKELO_SANITIZE=ON -- sanitized_tests
phase_done "ASan/UBSan build"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:suppressions=$here/asan.supp"
export LSAN_OPTIONS="suppressions=$here/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
asan_log="$KELO_ROOT/build/asan/asan-tests.log"
if ! (cd "$KELO_ROOT/build/asan" && ctest --no-tests=error --output-on-failure -j "$JOBS" --timeout "$sanitized_timeout" -L sanitized 2>&1 | tee "$asan_log"); then
  # LeakSanitizer's stop-the-world tracer can itself crash at a process's
  # exit after every test of it passed (google/sanitizers#1353). Only then are
  # the failed tests run once more, and they must pass; any other failure
  # stands.
  grep -q "LeakSanitizer has encountered a fatal error" "$asan_log" || exit 1
  echo "The leak checker's tracer crashed at a test program's exit: running the failed tests once more"
  (cd "$KELO_ROOT/build/asan" && ctest --rerun-failed --output-on-failure -j "$JOBS" --timeout "$sanitized_timeout")
fi
phase_done "ASan/UBSan tests"

configure_and_build "$KELO_ROOT/build/tsan" RelWithDebInfo -DKELO_TSAN=ON -DKELO_BUILD_BENCHMARKS=OFF -- tsan_tests
phase_done "TSan build"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$here/tsan.supp"
(cd "$KELO_ROOT/build/tsan" && ctest --no-tests=error --output-on-failure -j "$JOBS" --timeout "$sanitized_timeout" -L tsan)
phase_done "TSan tests"

summary=$(printf '%s, ' "${phases[@]}")
echo "times: ${summary}total $((last - first)) s, $(((last_cpu - first_cpu) / 60)) CPU-min (load average now: $(cut -d' ' -f1-3 /proc/loadavg))"
