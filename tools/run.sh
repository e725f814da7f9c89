#!/usr/bin/env bash
# Installs what is missing, builds the release program and runs its main job.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
bash "$here/install-deps.sh"
source "$here/env.sh"
configure_and_build "$KELO_ROOT/build/release" Release -- kelocli
# Without arguments: bring the table storage online on the built-in defaults,
# run the configuration and print its result.
if [ $# -eq 0 ]; then
  set -- --module src/cli_configuration.js
fi
exec "$KELO_ROOT/build/release/cli/kelocli" "$@"
