# Shared build environment, sourced by the build scripts.
# ccache: paths below the checkout are hashed relative to it, so a fresh clone
# in another folder reuses the cache of an earlier one.
KELO_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export KELO_ROOT
export CCACHE_BASEDIR="$KELO_ROOT"
export CCACHE_NOHASHDIR=true
export CCACHE_COMPILERCHECK=content
# Precompiled headers: ccache hashes the header's defines and takes the .gch
# made moments before the units that use it.
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
# Results are keyed by the bytes of every header the compiler read (its
# dependency file), never by the preprocessed text: a .gch records each
# "#pragma once" header by its exact bytes, so one keyed by preprocessed text
# that a comment change left the same no longer matches the header, and a unit
# that includes that header again sees all its types redefined. The namespace
# keeps the results keyed the other way out of reach.
export CCACHE_DEPEND=true
export CCACHE_NAMESPACE=kelo-depend
# The three builds of a test run put under 1 GB in it: the cache keeps a few
# runs' worth and no more, on machines where the disk is short.
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-4G}"
export QT_QPA_PLATFORM=offscreen
JOBS="${JOBS:-$(nproc)}"
export JOBS

# configure_and_build <build dir> <build type> [extra cmake args...] [-- targets...]
configure_and_build() {
  local dir="$1" type="$2"; shift 2
  local args=() targets=()
  while [ $# -gt 0 ]; do
    if [ "$1" = "--" ]; then shift; targets=("$@"); break; fi
    args+=("$1"); shift
  done
  cmake -S "$KELO_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" \
        -DCMAKE_CXX_COMPILER_LAUNCHER=ccache "${args[@]}" >/dev/null
  local before=0 start
  if [ -f "$dir/.ninja_log" ]; then before=$(wc -l <"$dir/.ninja_log"); fi
  # KELO_BUILD_LOG_FROM: the build's report also counts the steps logged since
  # that line (the part of it that ran before, stopped and resumed here).
  if [ -n "${KELO_BUILD_LOG_FROM:-}" ]; then before=$KELO_BUILD_LOG_FROM; fi
  start=$(date +%s)
  # KELO_LOAD_LIMIT: start no step while the load average is above it.
  local ninja_args=()
  if [ -n "${KELO_LOAD_LIMIT:-}" ]; then ninja_args=(-- -l "$KELO_LOAD_LIMIT"); fi
  if [ ${#targets[@]} -gt 0 ]; then
    cmake --build "$dir" -j "$JOBS" --target "${targets[@]}" "${ninja_args[@]}"
  else
    cmake --build "$dir" -j "$JOBS" "${ninja_args[@]}"
  fi
  # KELO_BUILD_TIMES=1: what the build cost, so that growth is seen.
  if [ "${KELO_BUILD_TIMES:-0}" = 1 ]; then
    echo "build time of $(basename "$dir"): $(($(date +%s) - start)) s"
    python3 "$KELO_ROOT/tools/build_times.py" "$dir" "$before" "$(basename "$dir")"
  fi
}
