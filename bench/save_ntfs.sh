#!/usr/bin/env bash
# The save (dm-cmd: analyze, everything selected, then save into a fresh folder) against
# tsk_recover -e of the same volume into another fresh folder, on two NTFS images built once
# through ntfs-3g: FILES small files (10,000 by default; 1,000 to 16,000 bytes, 100 to a
# folder), and one 1 GiB file. Each run starts with the image in the
# page cache and a fresh destination on the same file system; best of three. Our time includes
# making every file durable before it takes its name; tsk_recover makes nothing durable, so its
# time with one sync of the destination's file system afterwards is shown as well.
# Target: at most tsk_recover's time (without its sync) in both cases.
# Usage: bench/save_ntfs.sh [CACHE_DIR]   (default /var/tmp/dm-bench; destinations go there too)
#   FILES=100000 for the larger volume (built once; about two minutes).
set -euo pipefail
HERE=$(cd "$(dirname "$0")/.." && pwd)
CACHE=${1:-/var/tmp/dm-bench}
mkdir -p "$CACHE"

build_image() { # build_image IMG SIZE PYTHON -> the NTFS image with what PYTHON writes into its root
  local img=$1 size=$2 script=$3 tmp mnt pid
  [ -f "$img" ] && return
  echo "building $img (once)..." >&2
  tmp=$img.building; rm -f "$tmp"; truncate -s "$size" "$tmp"
  mkntfs -F -Q -q -L BENCH -c 4096 "$tmp" >/dev/null 2>&1
  mnt=$(mktemp -d /tmp/dm-bench-mnt-XXXXXX)
  ntfs-3g -o no_detach,big_writes "$tmp" "$mnt" >/dev/null 2>&1 & pid=$!
  for _ in $(seq 200); do mountpoint -q "$mnt" && break; sleep 0.05; done
  /usr/bin/python3 -c "$script" "$mnt" "$FILES"
  umount "$mnt"; wait "$pid"; rmdir "$mnt"
  mv "$tmp" "$img"
}
FILES=${FILES:-10000}
SMALL=$CACHE/ntfs-save-$((FILES / 1000))k.img
BIG=$CACHE/ntfs-save-1g.img
build_image "$SMALL" "$((FILES / 10000 * 200 + 312))M" '
import os, random, sys
r = random.Random(1)
for a in range(int(sys.argv[2]) // 100):
    d = f"{sys.argv[1]}/dir{a:02d}"
    os.makedirs(d)
    for b in range(100):
        with open(f"{d}/file{a * 100 + b:05d}.bin", "wb") as f:
            f.write(r.randbytes(r.randrange(1000, 16000)))
'
build_image "$BIG" 1200M '
import os, sys
block = os.urandom(1 << 20)
with open(f"{sys.argv[1]}/big.bin", "wb") as f:
    for i in range(1024):
        f.write(block[i:] + block[:i])
'

cmake -S "$HERE" -B "$HERE/build-release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDM_TESTS=OFF >/dev/null
ninja -C "$HERE/build-release" -j3 dm-cmd >/dev/null
DM=$HERE/build-release/dm-cmd

fresh() { rm -rf "$CACHE/out-ours" "$CACHE/out-tsk"; sync; }
seconds() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", (b - a) / 1e9 }'; }
timed() { # timed CMD... -> wall seconds, with the image in the page cache and the destination fresh
  local t0 t1
  fresh
  cat "$IMG" >/dev/null
  t0=$(date +%s%N)
  "$@" >/dev/null
  t1=$(date +%s%N)
  seconds "$t0" "$t1"
}
best3() { # best3 CMD... -> the shortest of three timed runs
  local b= s
  for _ in 1 2 3; do
    s=$(timed "$@")
    if [ -z "$b" ] || awk -v a="$s" -v c="$b" 'BEGIN { exit !(a < c) }'; then b=$s; fi
  done
  echo "$b"
}
ours() {
  printf '%s\n' \
    "{\"cmd\":\"analyze\",\"args\":{\"image\":\"$IMG\",\"deletedDir\":\"DELETED\",\"orphansDir\":\"ORPHANS\"},\"id\":0}" \
    '{"cmd":"select","args":{"folder":"","ids":[],"on":true},"id":1}' \
    "{\"cmd\":\"save\",\"args\":{\"dest\":\"$CACHE/out-ours\",\"partitionDir\":\"P{n}\"},\"id\":2}" | "$DM"
}
tsk() { tsk_recover -e "$IMG" "$CACHE/out-tsk"; }
tsk_sync() { tsk && sync -f "$CACHE/out-tsk"; }
analyze_only() {
  printf '%s\n' "{\"cmd\":\"analyze\",\"args\":{\"image\":\"$IMG\",\"deletedDir\":\"DELETED\",\"orphansDir\":\"ORPHANS\"},\"id\":0}" | "$DM"
}

for IMG in "$SMALL" "$BIG"; do
  a=$(best3 analyze_only)
  o=$(best3 ours)
  t=$(best3 tsk)
  ts=$(best3 tsk_sync)
  ours | tail -1 | cut -c1-160
  echo "image: $IMG"
  printf '  dm-cmd analyze + select + save:            %7.3f s  (analysis alone %.3f s)\n' "$o" "$a"
  printf '  tsk_recover -e:                            %7.3f s\n' "$t"
  printf '  tsk_recover -e, then sync -f:              %7.3f s\n' "$ts"
  awk -v a="$o" -v b="$t" 'BEGIN { printf "  ratio: %.2f of tsk_recover'"'"'s time (target <= 1)\n", a / b }'
done
fresh
