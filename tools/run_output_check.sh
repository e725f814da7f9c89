#!/usr/bin/env bash
# tools/run.sh leaves standard output to the program: what the install and
# the build print goes to standard error, so that `bash tools/run.sh --help |
# head -1` is the program's first line of help and its answers can be piped.
#
#   bash tools/run_output_check.sh path/to/kelocli
#
# run.sh runs here from a copy of tools/ whose install-deps.sh and env.sh only
# print what the real ones print on standard output, and whose
# build/release/cli/kelocli is the program given: nothing is installed or
# built.
set -euo pipefail
program="$(realpath "$1")"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/root/tools" "$work/root/build/release/cli" "$work/home"
cp "$here/run.sh" "$work/root/tools/run.sh"
ln -s "$here/samplepart" "$work/root/tools/samplepart"
ln -s "$program" "$work/root/build/release/cli/kelocli"
cat >"$work/root/tools/install-deps.sh" <<'EOF'
echo "install-deps: all 59 packages present"
echo "install-deps: js/node_modules up to date"
EOF
cat >"$work/root/tools/env.sh" <<EOF
KELO_ROOT="$work/root"
export QT_QPA_PLATFORM=offscreen
configure_and_build() {
  echo "[1/2] Building CXX object cli/CMakeFiles/kelocli.dir/src/main.cpp.o"
  echo "[2/2] Linking CXX executable cli/kelocli"
}
EOF
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_DATA_HOME="$work/home/data" \
  XDG_CACHE_HOME="$work/home/cache"
run="$work/root/tools/run.sh"
kelocli="$work/root/build/release/cli/kelocli"
failures=0
fail() {
  echo "$1"
  failures=$((failures + 1))
}

# The first line of help through a pipe that closes early.
first="$(set +o pipefail; bash "$run" --help 2>/dev/null | head -1)"
wanted="Usage: $kelocli [options] Positional arguments"
[ "$first" = "$wanted" ] || fail "bash tools/run.sh --help | head -1 prints \"$first\", not \"$wanted\""

# The whole help on standard output, the install's and the build's lines on
# standard error.
bash "$run" --help >"$work/out" 2>"$work/err"
"$kelocli" --help >"$work/help"
cmp -s "$work/out" "$work/help" || fail "bash tools/run.sh --help prints other than the program's help: $(diff "$work/help" "$work/out" | head -5)"
for line in "install-deps: all 59 packages present" "[2/2] Linking CXX executable cli/kelocli"; do
  grep -qxF "$line" "$work/err" || fail "\"$line\" is not on standard error"
done

# Without arguments: the main job's result and the next steps, and no line of
# the install or the build, on standard output.
status=0
bash "$run" >"$work/out" 2>"$work/err" || status=$?
[ "$status" = 0 ] || fail "bash tools/run.sh ends with $status: $(tail -5 "$work/err")"
# It names the model it prices, where it comes from, and names it with the price.
model="model: sample bracket, built by tools/samplepart/sample_part.js: "
[ "$(head -1 "$work/out" | cut -c1-${#model})" = "$model" ] ||
  fail "bash tools/run.sh begins with \"$(head -1 "$work/out")\", not with \"$model\""
grep -qx "added: success" "$work/out" || fail "bash tools/run.sh does not add the model: $(cat "$work/out")"
grep -qE "^price: [0-9]+\.[0-9]{2} \(1 sample bracket\)$" "$work/out" ||
  fail "bash tools/run.sh prints no price of the sample bracket: $(cat "$work/out")"
grep -qF "The program is build/release/cli/kelocli; bash tools/run.sh <arguments> runs it with them" "$work/out" ||
  fail "bash tools/run.sh does not say where the program is: $(cat "$work/out")"
if grep -qE "^install-deps:|^\[[0-9]+/[0-9]+\]" "$work/out"; then
  fail "bash tools/run.sh prints the install's or the build's lines on standard output: $(cat "$work/out")"
fi

[ "$failures" = 0 ] || exit 1
echo "tools/run.sh: standard output is the program's"
