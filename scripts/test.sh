#!/usr/bin/env bash
# Installs what is missing, builds everything with the address and undefined-behaviour sanitizers
# and runs every test. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --test
cmake --preset asan -G Ninja
cmake --build --preset asan
ctest --preset asan -j "$(nproc)"
