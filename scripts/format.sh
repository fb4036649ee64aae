#!/usr/bin/env bash
# Holds every C++ source to the project's .clang-format.
# Usage: scripts/format.sh          check: lists each file that differs and exits 1
#        scripts/format.sh --fix    rewrites the files in place
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -d '' files < <(find src tests bench tools fuzz \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)
if [[ "${1:-}" == "--fix" ]]; then
  clang-format -i "${files[@]}"
  exit 0
fi
# One run over every file; each finding starts with "<file>:<line>:<col>: error:".
mapfile -t bad < <(clang-format --dry-run --Werror "${files[@]}" 2>&1 | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error:.*/\1/p' | sort -u)
if ((${#bad[@]})); then
  echo "format: ${#bad[@]} file(s) differ from .clang-format (scripts/format.sh --fix rewrites them):"
  printf '  %s\n' "${bad[@]}"
  exit 1
fi
echo "format: ${#files[@]} files match .clang-format"
