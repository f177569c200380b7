#!/usr/bin/env bash
# Loading the mapfile of a badly failing disk: 10 million blocks (about 270 MB of text), read
# and parsed as the imaging job does, against GNU ddrescue's `ddrescuelog -t` on the same file.
# Prints the best wall time and the peak memory of each, our bytes per block and the ratios.
# Targets: under 5 s and under 120 bytes per block (peak memory, the text included).
# Usage: bench/mapfile_parse.sh [BLOCKS] [CACHE_DIR]   (defaults 10000000, /var/tmp/dm-bench-map)
set -euo pipefail
HERE=$(cd "$(dirname "$0")/.." && pwd)
BLOCKS=${1:-10000000}
CACHE=${2:-/var/tmp/dm-bench-map}
BUILD=$HERE/build-release
MAP=$CACHE/blocks-$BLOCKS.map
command -v ddrescuelog >/dev/null || { echo "ddrescuelog (package gddrescue) is needed" >&2; exit 1; }
mkdir -p "$CACHE"
cmake -S "$HERE" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDM_BENCH=ON >/dev/null
ninja -C "$BUILD" -j3 bench_mapfile_parse >/dev/null
PROG=$BUILD/bench/bench_mapfile_parse
if [ ! -f "$MAP" ] || [ ! -f "$MAP.size" ]; then
  echo "writing $MAP (once)..." >&2
  "$PROG" generate "$MAP.partial" "$BLOCKS" >"$MAP.size"
  mv "$MAP.partial" "$MAP"
fi
SIZE=$(cat "$MAP.size")
cat "$MAP" >/dev/null  # both read from the page cache

measure() { # CMD... -> "seconds kib", the best time and the largest peak of three runs
  local log best_s= best_k= s k
  log=$(mktemp)
  for _ in 1 2 3; do
    /usr/bin/time -f '%e %M' -o "$log" "$@" >/dev/null
    read -r s k <"$log"
    if [ -z "$best_s" ] || awk -v a="$s" -v b="$best_s" 'BEGIN { exit !(a < b) }'; then best_s=$s; fi
    if [ -z "$best_k" ] || [ "$k" -gt "$best_k" ]; then best_k=$k; fi
  done
  rm -f "$log"
  echo "$best_s $best_k"
}
"$PROG" parse "$MAP" "$SIZE"
read -r ours_s ours_k < <(measure "$PROG" parse "$MAP" "$SIZE")
read -r theirs_s theirs_k < <(measure ddrescuelog -t "$MAP")
echo "mapfile: $MAP ($(stat -c %s "$MAP") bytes, $BLOCKS blocks)"
printf 'parse_mapfile:  %7.2f s  %9d KiB  %6.1f bytes per block\n' "$ours_s" "$ours_k" \
  "$(awk -v k="$ours_k" -v n="$BLOCKS" 'BEGIN { print k * 1024 / n }')"
printf 'ddrescuelog -t: %7.2f s  %9d KiB  %6.1f bytes per block\n' "$theirs_s" "$theirs_k" \
  "$(awk -v k="$theirs_k" -v n="$BLOCKS" 'BEGIN { print k * 1024 / n }')"
awk -v a="$ours_s" -v b="$theirs_s" -v c="$ours_k" -v d="$theirs_k" \
  'BEGIN { printf "time: %.2fx ddrescuelog   memory: %.2fx ddrescuelog   (targets: under 5 s, under 120 bytes per block)\n", a / b, c / d }'
