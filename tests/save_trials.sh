#!/usr/bin/env bash
# Save trials: the game killed with SIGKILL at random moments, two games started on one data folder,
# and (as root, when a tmpfs can be mounted) a run on a full disk. After every trial the save file must
# be one complete version (JSON whose checksum matches) and the level number must never go back.
#
#   bash tests/save_trials.sh [EXECUTABLE] [TRIALS]     (defaults: build/rel/src/app/joinwright, 200)
#
# Prints one line per kind of trial: trials, survived, lost.
set -uo pipefail
cd "$(dirname "$0")/.."
EXE=${1:-build/rel/src/app/joinwright}
TRIALS=${2:-200}
ASSETS=$PWD/assets
WORK=$(mktemp -d /tmp/jw-save-trials.XXXXXX)
trap 'umount "$WORK/tmpfs" 2>/dev/null; rm -rf "$WORK"' EXIT
[ -x "$EXE" ] || { echo "save_trials: no executable $EXE (build first)" >&2; exit 2; }

# Prints the saved level number, "none" without a file, or "BAD <why>" when the file is not one
# complete version.
check() {
  python3 - "$1" <<'PY'
import json, sys, zlib, os
p = sys.argv[1]
if not os.path.exists(p):
    print("none"); sys.exit()
try:
    raw = open(p, "rb").read()
    d = json.loads(raw.decode("utf-8"))
except Exception as e:
    print("BAD", type(e).__name__, len(raw)); sys.exit()
s = d.pop("#Checksum", None)
text = json.dumps(d, separators=(",", ":"), ensure_ascii=False, sort_keys=True)
if s is not None and s != "crc32:%08x" % zlib.crc32(text.encode("utf-8")):
    print("BAD checksum"); sys.exit()
print(d.get("CurrentLevel", 1))
PY
}

run_game() { # data-dir seed; exec, so that $! of "run_game &" is the game itself
  exec "$EXE" --headless --autoplay --frames 100000000 --seed "$2" --data-dir "$1" --assets "$ASSETS" >/dev/null 2>&1
}

# ---- kill -9 at a random moment ----
D=$WORK/kill; mkdir -p "$D"
survived=0; lost=0; prev=0
for ((i = 1; i <= TRIALS; i++)); do
  run_game "$D" "$i" & pid=$!
  sleep "$(python3 -c "import random; print(random.uniform(0.02, 0.6))")"
  { kill -9 "$pid"; wait "$pid"; } 2>/dev/null
  r=$(check "$D/preferences.json")
  if [[ $r == BAD* ]] || { [[ $r == none ]] && ((prev > 0)); } || { [[ $r != none ]] && ((r < prev)); }; then
    lost=$((lost + 1)); echo "kill trial $i: $r (level before: $prev)"
    rm -f "$D/preferences.json"; prev=0
  else
    survived=$((survived + 1)); [[ $r != none ]] && prev=$r
  fi
done
echo "kill -9 at random moments: trials $TRIALS, survived $survived, lost $lost (last level $prev)"

# ---- two games on one data folder ----
D=$WORK/double; mkdir -p "$D"
survived=0; lost=0; refused=0; prev=0
for ((i = 1; i <= TRIALS; i++)); do
  run_game "$D" "$i" & a=$!
  sleep "$(python3 -c "import random; print(random.uniform(0, 0.05))")"
  run_game "$D" "$((i + 100000))" & b=$!
  sleep "$(python3 -c "import random; print(random.uniform(0.05, 0.5))")"
  { kill -9 "$a" "$b"; wait "$a"; ra=$?; wait "$b"; rb=$?; } 2>/dev/null
  ((ra == 2 || rb == 2)) && refused=$((refused + 1))
  r=$(check "$D/preferences.json")
  if [[ $r == BAD* ]] || { [[ $r == none ]] && ((prev > 0)); } || { [[ $r != none ]] && ((r < prev)); }; then
    lost=$((lost + 1)); echo "double trial $i: $r (level before: $prev)"
    rm -f "$D/preferences.json"; prev=0
  else
    survived=$((survived + 1)); [[ $r != none ]] && prev=$r
  fi
done
echo "two games on one folder, both killed: trials $TRIALS, survived $survived, lost $lost, second game refused (exit 2) in $refused"

# ---- a full disk ----
M=$WORK/tmpfs; mkdir -p "$M"
if [[ $(id -u) -ne 0 ]] || ! mount -t tmpfs -o size=512k tmpfs "$M" 2>/dev/null; then
  echo "full disk: skipped (mounting a tmpfs needs root)"
  exit 0
fi
STATE=$WORK/state
export XDG_DATA_HOME=$M XDG_STATE_HOME=$STATE # the save on the small disk, the log elsewhere
"$EXE" --headless --autoplay-levels 3 --seed 1 --assets "$ASSETS" >/dev/null 2>&1
first=$(check "$M/joinwright/preferences.json")
# One free page: the save still fits (its temporary file takes the page, the old file's is freed).
dd if=/dev/zero of="$M/filler" bs=4k 2>/dev/null
truncate -s -4096 "$M/filler"
"$EXE" --headless --autoplay-levels 20 --seed 2 --assets "$ASSETS" --log-events "$WORK/page.jsonl" >/dev/null 2>&1
pagesaves=$(grep -c '"event":"save"' "$WORK/page.jsonl")
pagefailed=$(cat "$STATE"/joinwright/joinwright-*.log | grep -c "Progress could not be saved")
pagelevel=$(check "$M/joinwright/preferences.json")
echo "one free page: level $first before; $pagesaves progress saves, $pagefailed flushes failed; level $pagelevel saved"
rm -rf "$STATE"
# Not one block free.
dd if=/dev/zero of="$M/filler2" bs=4k 2>/dev/null
dd if=/dev/zero of="$M/filler3" bs=64 2>/dev/null
before=$pagelevel
"$EXE" --headless --autoplay-levels 40 --seed 3 --assets "$ASSETS" --log-events "$WORK/events.jsonl" >/dev/null 2>&1
saves=$(grep -c '"event":"save"' "$WORK/events.jsonl")
failed=$(cat "$STATE"/joinwright/joinwright-*.log | grep -c "Progress could not be saved")
during=$(check "$M/joinwright/preferences.json")
told=$(cat "$STATE"/joinwright/joinwright-*.log | grep -c "\[error\] Progress could not be saved.*No space left")
rm -f "$M/filler" "$M/filler2" "$M/filler3"
"$EXE" --headless --autoplay-levels 2 --seed 4 --assets "$ASSETS" >/dev/null 2>&1
after=$(check "$M/joinwright/preferences.json")
umount "$M"
lostf=0; [[ $during == BAD* || $during == none ]] && lostf=1
echo "no free block: level $before before; $saves progress saves, $failed flushes (progress and settings) failed, cause logged as an error $told time(s);" \
     "the file still holds level $during (one complete version: $([[ $lostf == 0 ]] && echo yes || echo no));" \
     "after freeing space the next run saved level $after"
pagelost=0
if [[ $pagelevel == BAD* || $pagelevel == none ]] || ((pagefailed > 0)); then pagelost=1; fi
echo "full disk (512 KB tmpfs): trials 2, survived $((2 - lostf - pagelost)), lost $((lostf + pagelost))"
