#!/usr/bin/env bash
# clang-tidy with the project's .clang-tidy (findings are errors) on the C++ files a change touches:
# those changed since the merge base with main (on main itself: since the last commit), a changed
# header through its own .cpp. Needs a build folder with compile_commands.json (build/asan by default).
# Usage: scripts/tidy.sh [--all] [--build DIR] [FILE...]
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/asan
all=0
files=()
while (($#)); do
  case "$1" in
    --all) all=1 ;;
    --build) build="$2"; shift ;;
    *) files+=("$1") ;;
  esac
  shift
done
if [[ ! -f "$build/compile_commands.json" ]]; then
  echo "tidy: $build/compile_commands.json is missing (configure with a preset first)" >&2
  exit 2
fi
if ((all)); then
  mapfile -t files < <(find src \( -name '*.cpp' \) | sort)
elif ((${#files[@]} == 0)); then
  if ! git rev-parse --git-dir > /dev/null 2>&1; then
    echo "tidy: not a git checkout, nothing to compare; scripts/tidy.sh --all checks everything"
    exit 0
  fi
  base=$(git merge-base HEAD main 2> /dev/null || true)
  if [[ -z "$base" || "$base" == "$(git rev-parse HEAD)" ]]; then base=$(git rev-parse HEAD~1 2> /dev/null || true); fi
  [[ -n "$base" ]] || { echo "tidy: no commit to compare with"; exit 0; }
  mapfile -t changed < <({ git diff --name-only --diff-filter=d "$base" -- 'src/*.cpp' 'src/*.h';
                            git ls-files --others --exclude-standard -- 'src/*.cpp' 'src/*.h'; } | sort -u)
  for f in "${changed[@]}"; do
    [[ "$f" == *.h ]] && f="${f%.h}.cpp"
    [[ -f "$f" ]] && files+=("$f")
  done
  mapfile -t files < <(printf '%s\n' "${files[@]}" | sort -u | sed '/^$/d')
fi
if ((${#files[@]} == 0)); then
  echo "tidy: no C++ source changed"
  exit 0
fi
echo "tidy: ${#files[@]} file(s)"
jobs=$(( $(nproc) > 4 ? 4 : $(nproc) ))
status=0
out=$(printf '%s\0' "${files[@]}" |
  xargs -0 -n 4 -P "$jobs" clang-tidy -p "$build" --quiet --extra-arg=-Wno-unknown-warning-option 2>&1) || status=1
grep -v -E '^[0-9]+ warnings? (and [0-9]+ errors? )?generated|^Suppressed [0-9]+ warnings|^Use -header-filter|^$' <<< "$out" || true
if ((status)); then echo "tidy: findings above (the profile is .clang-tidy)"; else echo "tidy: clean"; fi
exit $status
