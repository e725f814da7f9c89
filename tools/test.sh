#!/usr/bin/env bash
# Installs what is missing, builds everything (tests and benchmarks included)
# and runs every test; the core utilities run a second time under
# AddressSanitizer and UndefinedBehaviorSanitizer, and the concurrency tests a
# third time under ThreadSanitizer.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
bash "$here/install-deps.sh"
source "$here/env.sh"
start=$(date +%s)

configure_and_build "$KELO_ROOT/build/release" Release
built=$(date +%s)
(cd "$KELO_ROOT/build/release" && ctest --no-tests=error --output-on-failure -j "$JOBS" --timeout 600)
tested=$(date +%s)

configure_and_build "$KELO_ROOT/build/asan" RelWithDebInfo -DKELO_SANITIZE=ON -- sanitized_tests
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS="suppressions=$here/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd "$KELO_ROOT/build/asan" && ctest --no-tests=error --output-on-failure -j "$JOBS" --timeout 600 -L sanitized)
sanitized=$(date +%s)

configure_and_build "$KELO_ROOT/build/tsan" RelWithDebInfo -DKELO_TSAN=ON -DKELO_BUILD_BENCHMARKS=OFF -- tsan_tests
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$here/tsan.supp"
(cd "$KELO_ROOT/build/tsan" && ctest --no-tests=error --output-on-failure -j "$JOBS" --timeout 600 -L tsan)
done_at=$(date +%s)

echo "build: $((built - start)) s, tests: $((tested - built)) s, sanitized build and tests: $((sanitized - tested)) s, thread-sanitized build and tests: $((done_at - sanitized)) s, total: $((done_at - start)) s"
