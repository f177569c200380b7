#!/usr/bin/env bash
# The analyze command through dm-cmd (partitions, the $MFT, the listing and the whole catalogue
# with its integrity check, the reply and its events written as the page gets them) against
# fls -r -p, which only lists, on the NTFS image of 100,000 files that bench/ntfs_list.sh
# builds, or on IMAGE (for example one of bench/ntfs_volume_image.sh). Both write to /dev/null;
# best of five runs, and the highest peak RSS, per file as well.
# Target: at least 2 times faster than fls (4 times, and at most 300 bytes of peak RSS a file,
# on a million files: bench/ntfs_million.sh).
# Usage: bench/analyze_ntfs.sh [CACHE_DIR]   (default /var/tmp/dm-bench)
#   IMAGE=/var/tmp/dm-bench/ntfs-small-100k.img bench/analyze_ntfs.sh
set -euo pipefail
HERE=$(cd "$(dirname "$0")/.." && pwd)
CACHE=${1:-/var/tmp/dm-bench}
IMG=${IMAGE:-$CACHE/ntfs-100k.img}
if [ ! -f "$IMG" ]; then
  echo "no $IMG: run bench/ntfs_list.sh first, which builds it" >&2
  exit 1
fi
cmake -S "$HERE" -B "$HERE/build-release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDM_TESTS=OFF >/dev/null
ninja -C "$HERE/build-release" -j3 dm-cmd >/dev/null

best() { # best CMD... -> "seconds kib": the shortest wall time of five runs, the highest peak RSS
  local b= t0 t1 s k kmax=0 log
  log=$(mktemp)
  for _ in 1 2 3 4 5; do
    t0=$(date +%s%N)
    /usr/bin/time -f %M -o "$log" "$@" >/dev/null
    t1=$(date +%s%N)
    s=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", (b - a) / 1e9 }')
    k=$(tail -1 "$log")
    [ "$k" -gt "$kmax" ] && kmax=$k
    if [ -z "$b" ] || awk -v a="$s" -v c="$b" 'BEGIN { exit !(a < c) }'; then b=$s; fi
  done
  rm -f "$log"
  echo "$b $kmax"
}
CALL=$(printf '{"cmd":"analyze","args":{"image":"%s","deletedDir":"DELETED","orphansDir":"ORPHANS"}}' "$IMG")
analyze() { echo "$CALL" | "$HERE/build-release/dm-cmd"; }
export -f analyze; export CALL HERE
cat "$IMG" >/dev/null   # both tools read from the page cache
read -r ours ours_k < <(best bash -c analyze)
read -r fls fls_k < <(best fls -r -p "$IMG")
summary=$(analyze | tail -1 | cut -c1-200)
files=$(analyze | tail -1 | sed 's/.*"files":\([0-9]*\),"bytes".*/\1/')
echo "image: $IMG"
echo "summary: $summary..."
printf 'dm-cmd analyze:     %6.3f s  %8d KiB  %5d B/file\n' "$ours" "$ours_k" $((ours_k * 1024 / files))
printf 'fls -r -p:          %6.3f s  %8d KiB\n' "$fls" "$fls_k"
awk -v a="$ours" -v b="$fls" -v c="$ours_k" -v d="$fls_k" \
  'BEGIN { printf "speed: %.2fx fls (target >= 2)   memory: %.2fx fls\n", b / a, c / d }'
