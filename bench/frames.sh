#!/usr/bin/env bash
# Whole-game frame figures in a real window under Xvfb with the software rasteriser on two threads:
# process CPU of play and of the idle main screen, frame times and the time to the first frame.
# Several binaries are measured interleaved (old, new, old, new, ...) so a busy machine treats them
# alike; each figure is the median of the runs.
#
#   bash bench/frames.sh [--runs N] [--frames N] [--seed N] [--format text|csv|json] [--cases LIST] BIN [BIN ...]
#
# Cases (comma-separated, default all):
#   play540    600 paced frames of autoplay at 540x960
#   idle540    the main screen left alone at 540x960 for as long (frames / 60 s with --seconds, else
#              the same frames), as a returning player (the data-usage notice accepted before)
#   start540   the first 30 frames only (start-up), to tell the idle screen's own cost from it
#   fresh540   (not by default) idle540 for a new player: the data-usage notice stays up
#   play1080   autoplay at 1080x1920
# The built-in player plays the same game in every run: its random source is seeded (--seed, default
# 5), so a play run of one binary is comparable with the next (a binary without --seed plays as it
# likes).
# Figures per case: cpu_s (user + system), fps, median_ms, p95_ms, worst_ms, over20 (frames over 20
# ms), first_ms (first frame after start), after_s (the game's own CPU after the start-up, the first
# second from its first frame: by then the black overlay has faded out and the board has slid in).
# "idle_share" is idle540's CPU over play540's: whole; without start-up ("steady": both minus
# start540); and "settled", after_s over after_s, what the still main screen costs against play
# once both have started (NA for a binary that does not print it).
# Needs xvfb-run; every run gets its own data folder under a temporary folder that is removed at exit.
set -euo pipefail
runs=3 frames=600 seed=5 format=text cases=play540,idle540,start540,play1080
bins=()
while (($#)); do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    --frames) frames=$2; shift 2 ;;
    --seed) seed=$2; shift 2 ;;
    --format) format=$2; shift 2 ;;
    --cases) cases=$2; shift 2 ;;
    -h|--help) sed -n '2,25p' "$0"; exit 0 ;;
    -*) echo "frames.sh: unknown option $1" >&2; exit 2 ;;
    *) bins+=("$1"); shift ;;
  esac
done
((${#bins[@]})) || { echo "frames.sh: name at least one joinwright binary" >&2; exit 2; }
for b in "${bins[@]}"; do [[ -x $b ]] || { echo "frames.sh: $b is not an executable" >&2; exit 2; }; done
case $format in text|csv|json) ;; *) echo "frames.sh: --format is text, csv or json" >&2; exit 2 ;; esac
command -v xvfb-run >/dev/null || { echo "frames.sh: xvfb-run is missing (apt-get install xvfb)" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/jw-frames.XXXXXX")
trap 'rm -rf "$work"' EXIT

# One run: prints "cpu fps median p95 worst over20 first after".
run() {
  local bin=$1 size=$2 n=$3 data=$4; shift 4
  local out
  local count=(--frames "$n")
  ((n >= 0)) || count=() # n < 0: the run's own options say when it stops
  out=$(LP_NUM_THREADS=2 /usr/bin/time -f "cpu %U %S" xvfb-run -a -s "-screen 0 1280x2048x24" \
        "$bin" --size "$size" "${count[@]}" --stats --data-dir "$data" "$@" 2>&1 || true)
  awk '
    /^cpu / { cpu = $2 + $3 }
    /^stats: frames [0-9]+,/ { fps = $4 }
    /^stats: frame  median/ { med = $4; p95 = $7; worst = $10 }
    /^stats: frames over 20 ms:/ { over = $6; sub(",", "", over) }
    /^stats: first frame/ { first = $4 }
    /^stats: process CPU .* after the first/ { after = $6 }
    END { if (cpu == "" || first == "") exit 1
          printf "%.3f %s %s %s %s %s %s %s\n", cpu, fps, med, p95, worst, (over == "" ? "NA" : over), first,
                 (after == "" ? "NA" : after) }
  ' <<<"$out" || { echo "frames.sh: no figures from $bin --size $size:" >&2; tail -5 <<<"$out" >&2; exit 1; }
}

declare -A values # "<bin index>|<case>" -> lines of figures
# The built-in player's seed, for the binaries that take one.
takesSeed=()
for i in "${!bins[@]}"; do
  takesSeed[i]=0
  if "${bins[$i]}" --help 2>/dev/null | grep -q -- '--seed'; then takesSeed[i]=1; fi
done
IFS=, read -ra wanted <<<"$cases"
for ((r = 0; r < runs; ++r)); do
  for i in "${!bins[@]}"; do
    bin=${bins[$i]}
    play=(--autoplay)
    ((takesSeed[i])) && play+=(--seed "$seed")
    returning="$work/returning-$i"
    if [[ ! -d $returning ]]; then # accept the notice once, as a returning player has
      # The built-in player plays in real time: on a busy machine 120 frames may end before it has
      # accepted the notice, and the "returning" player would be a new one (no swipe hint, the
      # notice up). Try again with more frames until the save says so.
      for n in 120 240 480; do
        rm -rf "$returning"; mkdir -p "$returning"
        run "$bin" 540x960 "$n" "$returning" "${play[@]}" >/dev/null
        grep -q '"Settings_PrivacyPolicyAccepted": *1' "$returning/preferences.json" 2>/dev/null && break
      done
      grep -q '"Settings_PrivacyPolicyAccepted": *1' "$returning/preferences.json" 2>/dev/null ||
        { echo "frames.sh: $bin did not accept the data-usage notice in 480 frames of autoplay" >&2; exit 1; }
    fi
    for c in "${wanted[@]}"; do
      d="$work/run-$i-$r-$c"; mkdir -p "$d"
      case $c in
        play540) line=$(run "$bin" 540x960 "$frames" "$d" "${play[@]}") ;;
        play1080) line=$(run "$bin" 1080x1920 "$frames" "$d" "${play[@]}") ;;
        idle540) # as long as the play runs take; a still screen that sleeps draws fewer frames
          cp -r "$returning/." "$d/"
          if "$bin" --help 2>/dev/null | grep -q -- '--seconds'; then
            line=$(run "$bin" 540x960 -1 "$d" --seconds "$(awk -v f="$frames" 'BEGIN { print f / 60 }')")
          else
            line=$(run "$bin" 540x960 "$frames" "$d")
          fi ;;
        start540) cp -r "$returning/." "$d/"; line=$(run "$bin" 540x960 30 "$d") ;;
        fresh540) # idle540 for a new player: the data-usage notice stays up
          if "$bin" --help 2>/dev/null | grep -q -- '--seconds'; then
            line=$(run "$bin" 540x960 -1 "$d" --seconds "$(awk -v f="$frames" 'BEGIN { print f / 60 }')")
          else
            line=$(run "$bin" 540x960 "$frames" "$d")
          fi ;;
        *) echo "frames.sh: unknown case $c" >&2; exit 2 ;;
      esac
      values["$i|$c"]+="$line"$'\n'
    done
  done
done

# NA (a figure an older binary does not print) stays NA.
median() { sort -g | awk '$1 == "NA" { na = 1 } { v[NR] = $1 } END { if (na) print "NA"; else if (NR % 2) print v[(NR + 1) / 2]; else printf "%.3f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
names=(cpu_s fps median_ms p95_ms worst_ms over20 first_ms after_s)
rows=() # "bin,case,metric,value"
for i in "${!bins[@]}"; do
  for c in "${wanted[@]}"; do
    for k in "${!names[@]}"; do
      v=$(awk -v f=$((k + 1)) 'NF { print $f }' <<<"${values["$i|$c"]}" | median)
      rows+=("${bins[$i]},$c,${names[$k]},$v")
    done
  done
  figure() { awk -F, -v b="${bins[$i]}" -v c="$1" -v m="$2" '$1 == b && $2 == c && $3 == m { print $4 }' < <(printf '%s\n' "${rows[@]}"); }
  cpu() { figure "$1" cpu_s; }
  after() { figure "$1" after_s; }
  if [[ ,$cases, == *,play540,* && ,$cases, == *,idle540,* ]]; then
    p=$(cpu play540) q=$(cpu idle540)
    rows+=("${bins[$i]},idle540,idle_share,$(awk -v p="$p" -v q="$q" 'BEGIN { printf "%.3f", q / p }')")
    if [[ ,$cases, == *,start540,* ]]; then
      s=$(cpu start540)
      rows+=("${bins[$i]},idle540,idle_share_steady,$(awk -v p="$p" -v q="$q" -v s="$s" 'BEGIN { printf "%.3f", (q - s) / (p - s) }')")
    fi
    p=$(after play540) q=$(after idle540)
    rows+=("${bins[$i]},idle540,idle_share_settled,$(awk -v p="$p" -v q="$q" 'BEGIN { if (p == "NA" || q == "NA" || p <= 0) print "NA"; else printf "%.3f", q / p }')")
  fi
done

case $format in
  csv) echo "binary,case,metric,median"; printf '%s\n' "${rows[@]}" ;;
  json)
    printf '{"runs": %d, "frames": %d, "results": [\n' "$runs" "$frames"
    for j in "${!rows[@]}"; do
      IFS=, read -r b c m v <<<"${rows[$j]}"
      [[ $v == NA ]] && v=null
      printf '  {"binary": "%s", "case": "%s", "metric": "%s", "median": %s}%s\n' "$b" "$c" "$m" "$v" \
        "$( ((j + 1 < ${#rows[@]})) && echo , )"
    done
    echo "]}" ;;
  text)
    echo "medians of $runs runs, $frames frames, LP_NUM_THREADS=2"
    for r in "${rows[@]}"; do IFS=, read -r b c m v <<<"$r"; printf '%-50s %-9s %-18s %s\n' "$b" "$c" "$m" "$v"; done ;;
esac
