#!/usr/bin/env bash
# dm-inspect list and dm-cmd analyze against fls -r -p on NTFS images of FILES files (a million
# by default), all writing to /dev/null. Images are built once through ntfs-3g and cached:
#   small: 30 bytes to 3 KiB in 2,220 folders, half of them non-resident, a fifth with Cyrillic
#          names (bench/ntfs_volume_image.sh small);
#   mixed: a few hundred bytes to megabytes, larger files in several runs, long and Cyrillic
#          names, 2,220 folders (bench/ntfs_volume_image.sh mixed);
#   tiny:  one line each, 500 to a folder (bench/ntfs_image.sh).
# 1 % of the files are deleted in each. For each image: wall time (best and worst of RUNS), peak
# RSS (highest), bytes of peak RSS per file, and the ratios against fls.
# Targets at a million files: list and analyze each >= 4x fls; list <= 200 and analyze <= 300
# bytes of peak RSS per file. At fewer files the program's fixed memory (about 14 MB) weighs
# more per file: a quick check only.
# Usage: bench/ntfs_million.sh [CACHE_DIR]   (default /var/tmp/dm-bench)
#   FILES=100000 for a quick run (each image kind is built once per count: a million files
#   take about eight minutes); KINDS="small mixed" by default; RUNS=5 by default.
set -euo pipefail
HERE=$(cd "$(dirname "$0")/.." && pwd)
CACHE=${1:-/var/tmp/dm-bench}
RUNS=${RUNS:-5}
FILES=${FILES:-1000000}
KINDS=${KINDS:-"small mixed"}
label() { case $1 in 1000000) echo 1m ;; 100000) echo 100k ;; *) echo "$1" ;; esac; }
image_of() { # KIND -> the cached image of FILES files
  if [ "$1" = tiny ]; then echo "$CACHE/ntfs-$(label "$FILES").img"; else echo "$CACHE/ntfs-$1-$(label "$FILES").img"; fi
}
for k in $KINDS; do
  case $k in
    tiny) "$HERE/bench/ntfs_image.sh" "$FILES" "$(image_of tiny)" ;;
    *) "$HERE/bench/ntfs_volume_image.sh" "$k" "$FILES" "$(image_of "$k")" ;;
  esac
done

cmake -S "$HERE" -B "$HERE/build-release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDM_TESTS=OFF >/dev/null
ninja -C "$HERE/build-release" -j4 dm-inspect dm-cmd >/dev/null

measure() { # CMD... -> "best_s worst_s max_kib" over RUNS runs (the machine is shared)
  local log best= worst= kmax=0 t0 t1 wall kib
  log=$(mktemp)
  for _ in $(seq "$RUNS"); do
    t0=$(date +%s%N)
    /usr/bin/time -v "$@" >/dev/null 2>"$log"
    t1=$(date +%s%N)
    wall=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", (b - a) / 1e9 }')
    kib=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$log")
    if [ -z "$best" ] || awk -v a="$wall" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$wall; fi
    if [ -z "$worst" ] || awk -v a="$wall" -v b="$worst" 'BEGIN { exit !(a > b) }'; then worst=$wall; fi
    [ "$kib" -gt "$kmax" ] && kmax=$kib
  done
  rm -f "$log"
  echo "$best $worst $kmax"
}
analyze() { # IMAGE: one analyze call through dm-cmd, its reply and events to stdout
  printf '{"cmd":"analyze","args":{"image":"%s","deletedDir":"Deleted","orphansDir":"Orphans"}}\n' "$1" |
    "$HERE/build-release/dm-cmd"
}
export -f analyze; export HERE
n=$FILES
for k in $KINDS; do
  img=$(image_of "$k")
  cat "$img" >/dev/null   # every tool reads from the page cache
  files=$("$HERE/build-release/dm-inspect" list "$img" | awk "NR == 1" | sed 's/.*"entries":\([0-9]*\).*/\1/')
  read -r fb fw fk < <(measure fls -r -p "$img")
  read -r lb lw lk < <(measure "$HERE/build-release/dm-inspect" list "$img")
  read -r ab aw ak < <(measure bash -c 'analyze "$0"' "$img")
  echo "image: $img ($files files listed)"
  printf '  %-16s %7s..%-7s s  %8s KiB  %6s B/file\n' "fls -r -p" "$fb" "$fw" "$fk" $((fk * 1024 / n))
  printf '  %-16s %7s..%-7s s  %8s KiB  %6s B/file\n' "dm-inspect list" "$lb" "$lw" "$lk" $((lk * 1024 / n))
  printf '  %-16s %7s..%-7s s  %8s KiB  %6s B/file\n' "dm-cmd analyze" "$ab" "$aw" "$ak" $((ak * 1024 / n))
  awk -v f="$fb" -v l="$lb" -v a="$ab" -v fk="$fk" -v lk="$lk" -v ak="$ak" -v n="$n" 'BEGIN {
    printf "  list:    %.2fx fls (target >= 4), memory %.2fx fls, %d B/file (target <= 200)\n", f / l, lk / fk, lk * 1024 / n
    printf "  analyze: %.2fx fls (target >= 4), memory %.2fx fls, %d B/file (target <= 300)\n", f / a, ak / fk, ak * 1024 / n
  }'
done
