#!/usr/bin/env bash
# The build commands a newcomer meets work together in any order on a fresh copy of the tree: every
# `cmake --preset`, `cmake --build --preset` and `ctest --preset` line of the README and the configure
# step of each script, run in the order they appear and then in reverse, each pass on a tree without
# build folders (so within a pass every command also meets the folders the earlier ones configured). Nothing is compiled: build lines list their targets (--target help) and test
# lines list their tests (-N). The fuzz preset needs clang and is left out without it. Last, the
# scripts' configure step over a build folder that another generator made.
# Usage: ReadmeCommands.sh SOURCE_DIR
set -euo pipefail
src=$(cd "${1:?usage: ReadmeCommands.sh SOURCE_DIR}" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# A fresh copy: the files git knows (tracked and new), else everything but the build folders.
if git -C "$src" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  (cd "$src" && git ls-files -co --exclude-standard | while IFS= read -r f; do [[ -f $f ]] && echo "$f"; done |
    tar -c -T - -f -) | tar -x -C "$tmp"
else
  tar -c -C "$src" --exclude=./build --exclude=./.git -f - . | tar -x -C "$tmp"
fi

commands=()
while IFS= read -r line; do
  line=${line%%#*}               # a trailing comment
  line=${line%"${line##*[! ]}"} # trailing blanks
  [[ $line == *"--preset fuzz"* ]] && ! command -v clang >/dev/null && continue
  case $line in
    "cmake --preset "*) commands+=("$line") ;;
    "cmake --build --preset "*) commands+=("${line%% --target *} --target help") ;;
    "ctest --preset "*) commands+=("${line%% -j*} -N") ;;
  esac
done < <(grep -ohE '(cmake|ctest) (--build )?--preset [A-Za-z0-9_-]+[^`&;|]*' "$tmp/README.md" | sed 's/ *$//')
while IFS= read -r line; do
  commands+=("${line%% >*}")
done < <(grep -hE '^(bash scripts/configure\.sh |cmake --preset )' "$tmp"/scripts/*.sh)
((${#commands[@]} > 1)) || { echo "found no preset commands in README.md and scripts/" >&2; exit 1; }

run() {
  echo "+ $1"
  if ! (cd "$tmp" && eval "$1") >"$tmp/out.txt" 2>&1; then
    cat "$tmp/out.txt"
    echo "FAILED ($2): $1" >&2
    exit 1
  fi
}
for c in "${commands[@]}"; do run "$c" "in order"; done
rm -rf "$tmp/build"
for ((i = ${#commands[@]} - 1; i >= 0; --i)); do run "${commands[i]}" "in reverse"; done
# A build folder an older checkout configured with another generator: the scripts start it afresh.
rm -rf "$tmp/build"
run "cmake -S . -B build/release -G 'Unix Makefiles'" "an older checkout's build folder"
while IFS= read -r line; do
  run "${line%% >*}" "over a build folder of another generator"
done < <(grep -hE '^bash scripts/configure\.sh release' "$tmp"/scripts/*.sh)
echo "${#commands[@]} commands passed in both orders"
