#!/usr/bin/env bash
# The compiler cache with this build's settings gives a precompiled header
# that agrees with its headers: after a change to a header's comments only,
# a unit that takes the precompiled header and includes that header again
# still builds. GCC's precompiled header records each "#pragma once" header by
# its exact bytes; a cached header whose key ignored comments failed such
# units with "redefinition of" every type in the header.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/env.sh"
command -v ccache >/dev/null || { echo "ccache not installed: skipped"; exit 77; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export CCACHE_DIR="$work/cache" CCACHE_BASEDIR="$work"
cd "$work"
cat >part.h <<'H'
#pragma once
// A part.
struct Part {
    int count = 0;
};
H
printf '#include "part.h"\n' >pch.hxx
printf '/* precompiled header */\n' >pch.hxx.cxx
printf '#include "part.h"\nint main() { return Part {}.count; }\n' >unit.cpp
cxx="${CXX:-c++}"
pch() {
  rm -f pch.hxx.gch
  ccache "$cxx" -std=c++20 -Winvalid-pch -x c++-header -include "$work/pch.hxx" \
    -MD -MT pch.hxx.gch -MF pch.hxx.gch.d -o pch.hxx.gch -c "$work/pch.hxx.cxx"
}
unit() {
  ccache "$cxx" -std=c++20 -Winvalid-pch -include "$work/pch.hxx" \
    -MD -MT unit.o -MF unit.o.d -o unit.o -c "$work/unit.cpp"
}
pch
sed -i 's|^// A part\.$|// A part, counted.|' part.h
pch
if ! unit 2>unit.err; then
  cat unit.err
  echo "a precompiled header from the cache disagrees with its header after a comment changed"
  exit 1
fi
echo "precompiled header rebuilt after a comment changed"
