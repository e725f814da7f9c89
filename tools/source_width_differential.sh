#!/usr/bin/env bash
# A larger seeded run of the guards' differential tests: every generated
# source through the guards and through the bare script engine in a child
# process (lib/backend/src/scripting/tests/sourcewidth_differential.cpp, and
# stacksteps_differential.cpp with as many cases and the same seed).
# Usage: tools/source_width_differential.sh [cases (5000)] [seed (random)]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/env.sh"
cases="${1:-5000}"
seed="${2:-$((RANDOM * 32768 + RANDOM + 1))}"
configure_and_build "$KELO_ROOT/build/release" Release -- kelo_scripting_differential_tests
echo "source width differential: $cases cases, seed $seed"
KELO_SOURCE_CASES="$cases" KELO_SOURCE_SEED="$seed" KELO_STACK_CASES="$cases" KELO_STACK_SEED="$seed" \
  "$KELO_ROOT/build/release/lib/backend/src/scripting/kelo_scripting_differential_tests" \
  --gtest_filter='SourceWidthDifferentialTest.TheGuardRefusesWhatEndsTheEngineAndRunsWhatFits:StackStepsDifferentialTest.*'
