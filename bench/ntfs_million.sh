#!/usr/bin/env bash
# dm-inspect list and dm-cmd analyze against fls -r -p on NTFS images of 100,000 and 1,000,000
# files (500 to a folder, 1 % deleted; built once by bench/ntfs_image.sh and cached), all
# writing to /dev/null. For each: wall time (best and worst of RUNS), peak RSS (highest), bytes
# of peak RSS per file, and the ratios against fls.
# Targets: list at 1,000,000 files >= 3x fls and <= 200 bytes per file; at 100,000 files >= 3x
# fls and <= 2x fls's memory; analyze >= 2x fls, and at 1,000,000 files <= 350 bytes per file.
# Usage: bench/ntfs_million.sh [CACHE_DIR]   (default /var/tmp/dm-bench; RUNS=5 by default)
set -euo pipefail
HERE=$(cd "$(dirname "$0")/.." && pwd)
CACHE=${1:-/var/tmp/dm-bench}
RUNS=${RUNS:-5}
SIZES=${SIZES:-"100000 1000000"}
image_of() { # FILES -> the cached image (the 100,000-file one is bench/ntfs_list.sh's)
  case $1 in 100000) echo "$CACHE/ntfs-100k.img" ;; 1000000) echo "$CACHE/ntfs-1m.img" ;; *) echo "$CACHE/ntfs-$1.img" ;; esac
}
for n in $SIZES; do
  if [ "$n" = 100000 ]; then
    [ -f "$(image_of "$n")" ] || "$HERE/bench/ntfs_list.sh" "$CACHE" >/dev/null
  else
    "$HERE/bench/ntfs_image.sh" "$n" "$(image_of "$n")"
  fi
done

cmake -S "$HERE" -B "$HERE/build-release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDM_TESTS=OFF >/dev/null
ninja -C "$HERE/build-release" -j3 dm-inspect dm-cmd >/dev/null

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
for n in $SIZES; do
  img=$(image_of "$n")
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
    printf "  list:    %.2fx fls (target >= 3), memory %.2fx fls, %d B/file", f / l, lk / fk, lk * 1024 / n
    if (n >= 1000000) printf " (target <= 200)\n"; else printf " (target <= 2x fls)\n"
    printf "  analyze: %.2fx fls (target >= 2), memory %.2fx fls, %d B/file", f / a, ak / fk, ak * 1024 / n
    # The per-file figure is a target at a million files; at 100,000 the fixed memory of the program
    # (about 14 MB) is 140 B/file alone.
    if (n >= 1000000) printf " (target <= 350)\n"; else printf "\n"
  }'
done
