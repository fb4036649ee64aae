#!/bin/sh
# Triangulation side by side: ours (exact ear-clipping contract), the GLU tessellator and earcut,
# on the same outlines. Usage: bench/levels/compare.sh BUILD_DIR (a Release build).
set -e
here=$(cd "$(dirname "$0")" && pwd)
build=${1:?usage: compare.sh BUILD_DIR}
bench="$build/bench/levels/bench_levels"
[ -d "$here/node_modules/earcut" ] || (cd "$here" && npm install --no-save --silent earcut)
polys=$(mktemp)
"$bench" --write-polygons "$polys"
"$bench" --benchmark_filter='BM_(Triangulate|GluTessellate)' --benchmark_min_time=0.5
node "$here/earcut_bench.js" "$polys"
rm -f "$polys"
