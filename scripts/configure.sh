#!/usr/bin/env bash
# Configures build/<PRESET> with its preset from CMakePresets.json: scripts/configure.sh PRESET [cmake args].
# A build folder that an older checkout configured with another generator is started afresh, since
# CMake will not switch generators in place (the cache and CMakeFiles/ go; built files stay).
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:?usage: scripts/configure.sh PRESET [cmake arguments]}
shift
if ! out=$(cmake --preset "$preset" "$@" 2>&1); then
  if grep -qi "does not match the generator used previously" <<<"$out"; then
    echo "configure: build/$preset was made with another generator; configuring it afresh" >&2
    rm -rf "build/$preset/CMakeCache.txt" "build/$preset/CMakeFiles"
    cmake --preset "$preset" "$@"
    exit
  fi
  printf '%s\n' "$out" >&2
  exit 1
fi
printf '%s\n' "$out"
