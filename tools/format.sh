#!/usr/bin/env bash
# Formats every tracked C++ file of the project with clang-format 14 and the
# tree's .clang-format. With --check, changes nothing and fails when a file
# differs from its formatted form.
set -euo pipefail
cd "$(dirname "$0")/.."
formatter="${CLANG_FORMAT:-clang-format-14}"
mode=(-i)
if [ "${1:-}" = "--check" ]; then
  mode=(--dry-run --Werror)
fi
# Third-party files are not ours to format; templates (.in) are not C++ yet.
mapfile -t files < <(git ls-files -- '*.h' '*.hpp' '*.cpp' '*.cc' \
  ':(exclude)js/node_modules/**' ':(exclude)**/thirdparty/**')
if [ ${#files[@]} -eq 0 ]; then
  echo "format: no files" >&2
  exit 1
fi
printf '%s\0' "${files[@]}" | xargs -0 -n 50 -P "${JOBS:-4}" "$formatter" --style=file "${mode[@]}"
