#!/usr/bin/env bash
# Installs what is missing, builds the optimised game and starts it. Arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/configure.sh release >/dev/null
cmake --build --preset release --target joinwright
exec ./build/release/src/app/joinwright --assets "$PWD/assets" "$@"
