#!/usr/bin/env bash
# Installs what is missing, builds everything with the address and undefined-behaviour sanitizers
# and runs every test. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --test
bash scripts/format.sh
bash scripts/configure.sh asan
bash scripts/tidy.sh --build build/asan # the files this change touches; --all for the whole tree
cmake --build --preset asan
ctest --preset asan -j "$(nproc)"

# ctest runs every test in a process of its own; here each test binary also runs whole in one
# process, once in order and once shuffled, so a test that depends on what ran before it fails.
# (Leak checks stay with ctest: Mesa's driver leaves a few allocations behind in the GL tests.)
seed=20261224
status=0
for bin in build/asan/tests/*_tests; do
  [[ -x "$bin" ]] || continue
  for args in "" "--gtest_shuffle --gtest_random_seed=$seed"; do
    # shellcheck disable=SC2086
    if ! JW_ASSETS="$PWD/assets" ASAN_OPTIONS=detect_leaks=0 "$bin" --gtest_brief=1 $args \
      > "build/asan/$(basename "$bin")-whole.log" 2>&1; then
      echo "test: $(basename "$bin") ${args:-in order} failed (build/asan/$(basename "$bin")-whole.log):"
      grep -E '^\[  FAILED  \]|Failure' "build/asan/$(basename "$bin")-whole.log" | head -20
      status=1
    else
      echo "test: $(basename "$bin") whole ${args:+(shuffled, seed $seed) }passed"
    fi
  done
done
exit $status
