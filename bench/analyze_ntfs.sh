#!/usr/bin/env bash
# The analyze command through dm-cmd (partitions, the $MFT, the listing and the whole catalogue
# with its integrity check, the reply and its events written as the page gets them) against
# fls -r -p, which only lists, on the NTFS image of 100,000 files that bench/ntfs_list.sh
# builds. Both write to /dev/null; best of five runs.
# Target: at least 2 times faster than fls.
# Usage: bench/analyze_ntfs.sh [CACHE_DIR]   (default /var/tmp/dm-bench)
set -euo pipefail
HERE=$(cd "$(dirname "$0")/.." && pwd)
CACHE=${1:-/var/tmp/dm-bench}
IMG=$CACHE/ntfs-100k.img
if [ ! -f "$IMG" ]; then
  echo "no $IMG: run bench/ntfs_list.sh first, which builds it" >&2
  exit 1
fi
cmake -S "$HERE" -B "$HERE/build-release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDM_TESTS=OFF >/dev/null
ninja -C "$HERE/build-release" -j3 dm-cmd >/dev/null

best() { # best CMD... -> the shortest wall time of five runs, in seconds
  local b= t0 t1 s
  for _ in 1 2 3 4 5; do
    t0=$(date +%s%N)
    "$@" >/dev/null
    t1=$(date +%s%N)
    s=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", (b - a) / 1e9 }')
    if [ -z "$b" ] || awk -v a="$s" -v c="$b" 'BEGIN { exit !(a < c) }'; then b=$s; fi
  done
  echo "$b"
}
CALL=$(printf '{"cmd":"analyze","args":{"image":"%s","deletedDir":"DELETED","orphansDir":"ORPHANS"}}' "$IMG")
analyze() { echo "$CALL" | "$HERE/build-release/dm-cmd"; }
cat "$IMG" >/dev/null   # both tools read from the page cache
ours=$(best analyze)
fls=$(best fls -r -p "$IMG")
summary=$(analyze | tail -1 | cut -c1-200)
echo "image: $IMG"
echo "summary: $summary..."
printf 'dm-cmd analyze:     %6.3f s\n' "$ours"
printf 'fls -r -p:          %6.3f s\n' "$fls"
awk -v a="$ours" -v b="$fls" 'BEGIN { printf "speed: %.2fx fls (target >= 2)\n", b / a }'
