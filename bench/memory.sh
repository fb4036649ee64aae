#!/usr/bin/env bash
# Memory over a long headless run of the main scene: the built-in player plays N levels and the
# game prints, at the end of the run, the heap in use and the peak resident memory (--stats).
#
#   bash bench/memory.sh [EXECUTABLE] [LEVELS...]   (defaults: build/rel/src/app/joinwright, 200 1000 4000)
#
# Prints one line per length; a flat game holds about the same at every length.
set -uo pipefail
cd "$(dirname "$0")/.."
EXE=${1:-build/rel/src/app/joinwright}
shift || true
LEVELS=("$@")
((${#LEVELS[@]})) || LEVELS=(200 1000 4000)
[ -x "$EXE" ] || { echo "memory.sh: no executable $EXE (build first)" >&2; exit 2; }
WORK=$(mktemp -d /tmp/jw-memory.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
printf "%8s  %14s  %13s  %8s\n" levels "heap in use MB" "peak RSS MB" "wall s"
for n in "${LEVELS[@]}"; do
  rm -rf "$WORK/data"; mkdir -p "$WORK/data"
  start=$(date +%s%N)
  out=$("$EXE" --headless --autoplay --autoplay-levels "$n" --stats --seed 1 --data-dir "$WORK/data" \
        --assets "$PWD/assets" 2>/dev/null) || { echo "memory.sh: the run of $n levels failed" >&2; exit 1; }
  end=$(date +%s%N)
  heap=$(sed -n 's/^stats: heap in use \([0-9.]*\) MB, peak RSS \([0-9.]*\) MB$/\1 \2/p' <<<"$out")
  [ -n "$heap" ] || { echo "memory.sh: no heap line in the output of $EXE --stats" >&2; exit 1; }
  read -r h r <<<"$heap"
  ms=$(((end - start) / 1000000))
  printf "%8d  %14s  %13s  %4d.%03d\n" "$n" "$h" "$r" $((ms / 1000)) $((ms % 1000))
done
