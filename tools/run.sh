#!/usr/bin/env bash
# Installs what is missing, builds the release program and runs its main job.
# Standard output is the program's alone: what the install and the build print
# goes to standard error, so that `bash tools/run.sh <arguments> | jq ...` reads
# the program's answer.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
bash "$here/install-deps.sh" >&2
source "$here/env.sh"
configure_and_build "$KELO_ROOT/build/release" Release -- kelocli >&2
# Without arguments: the program draws a sample part, adds it to an empty job
# on the built-in default tables and prints what it makes of it: which model
# it is, the process of each node, the thickness, the bends, the flat size, the
# costs and the price.
if [ $# -eq 0 ]; then
  "$KELO_ROOT/build/release/cli/kelocli" --script-dir "$here/samplepart" -c -m sample_part.js --function run \
    | python3 -c 'import json, sys; r = json.load(sys.stdin); print(r["return"] if r.get("type") == "Success" else r)'
  status="${PIPESTATUS[0]}"
  echo
  echo "The program is build/release/cli/kelocli; bash tools/run.sh <arguments> runs it with them"
  echo "(bash tools/run.sh --help lists its options). Next: the examples of docs/scripting.md,"
  echo "docs/shell.md and docs/http.md, which begin with how to put it on PATH."
  exit "$status"
fi
exec "$KELO_ROOT/build/release/cli/kelocli" "$@"
