#!/usr/bin/env bash
# dm-inspect list against fls -r -p on one NTFS image of 100,000 files in nested folders
# (built once through ntfs-3g and kept outside the repository), both writing to /dev/null.
# Prints wall time, peak memory and CPU time of each and the ratios. Target: at least 3 times faster
# than fls, peak memory at most 4 times fls's.
# Usage: bench/ntfs_list.sh [CACHE_DIR]   (default /var/tmp/dm-bench)
set -euo pipefail
HERE=$(cd "$(dirname "$0")/.." && pwd)
CACHE=${1:-/var/tmp/dm-bench}
IMG=$CACHE/ntfs-100k.img
mkdir -p "$CACHE"

if [ ! -f "$IMG" ]; then
  echo "building $IMG (once)..." >&2
  tmp=$IMG.partial; rm -f "$tmp"; truncate -s 1G "$tmp"
  mkntfs -F -Q -q -L BENCH -c 4096 "$tmp" >/dev/null 2>&1
  mnt=$(mktemp -d /tmp/dm-bench-mnt-XXXXXX)
  ntfs-3g -o no_detach,big_writes "$tmp" "$mnt" >/dev/null 2>&1 & pid=$!
  for _ in $(seq 200); do mountpoint -q "$mnt" && break; sleep 0.05; done
  /usr/bin/python3 - "$mnt" <<'PYEOF'
import os, sys
m = sys.argv[1]
n = 0
for a in range(50):
    for b in range(20):
        d = f'{m}/dir{a:02d}/sub{b:02d}'
        os.makedirs(d)
        for c in range(100):
            with open(f'{d}/file{n:06d}.txt', 'wb') as f:
                f.write(b'payload %d\n' % n)
            n += 1
PYEOF
  umount "$mnt"; wait "$pid"; rmdir "$mnt"
  mv "$tmp" "$IMG"
fi

cmake -S "$HERE" -B "$HERE/build-release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDM_TESTS=OFF >/dev/null
ninja -C "$HERE/build-release" -j3 dm-inspect >/dev/null

measure() { # measure CMD... -> "seconds kib cpu", the best of five runs (the machine is shared)
  local log best_s= best_k= best_c= wall kib cpu
  log=$(mktemp)
  for _ in 1 2 3 4 5; do
    local t0 t1
    t0=$(date +%s%N)
    /usr/bin/time -v "$@" >/dev/null 2>"$log"
    t1=$(date +%s%N)
    wall=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", (b - a) / 1e9 }')   # time's own is in 10 ms steps
    kib=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$log")
    cpu=$(awk -F': ' '/User time|System time/ {s += $2} END {print s}' "$log")
    if [ -z "$best_s" ] || awk -v a="$wall" -v b="$best_s" 'BEGIN { exit !(a < b) }'; then best_s=$wall; fi
    if [ -z "$best_c" ] || awk -v a="$cpu" -v b="$best_c" 'BEGIN { exit !(a < b) }'; then best_c=$cpu; fi
    if [ -z "$best_k" ] || [ "$kib" -gt "$best_k" ]; then best_k=$kib; fi
  done
  rm -f "$log"
  echo "$best_s $best_k $best_c"
}
cat "$IMG" >/dev/null   # both tools read from the page cache
read -r ours_s ours_k ours_c < <(measure "$HERE/build-release/dm-inspect" list "$IMG")
read -r fls_s fls_k fls_c < <(measure fls -r -p "$IMG")
entries=$("$HERE/build-release/dm-inspect" list "$IMG" | awk 'NR == 1')
echo "image: $IMG"
echo "volume: $entries"
# dm-inspect decodes the $MFT on up to three more threads, so its CPU time is shown as well.
printf 'dm-inspect list: %6.3f s  %8d KiB  CPU %6.2f s\n' "$ours_s" "$ours_k" "$ours_c"
printf 'fls -r -p:       %6.3f s  %8d KiB  CPU %6.2f s\n' "$fls_s" "$fls_k" "$fls_c"
awk -v a="$ours_s" -v b="$fls_s" -v c="$ours_k" -v d="$fls_k" \
  'BEGIN { printf "speed: %.2fx fls (target >= 3)   memory: %.2fx fls (target <= 4)\n", b / a, c / d }'
