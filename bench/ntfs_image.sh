#!/usr/bin/env bash
# Builds (once) and caches an NTFS benchmark image: FILES small files, 500 to a folder in
# 40-folder groups, and 1 % of them deleted afterwards, written through ntfs-3g. A million files
# take about five minutes; the image is kept and reused.
# Usage: bench/ntfs_image.sh FILES IMAGE   (prints nothing; the image exists afterwards)
set -euo pipefail
FILES=$1 IMG=$2
[ -f "$IMG" ] && exit 0
mkdir -p "$(dirname "$IMG")"
echo "building $IMG (once; a million files take about five minutes)..." >&2
tmp=$IMG.partial; rm -f "$tmp"
# An MFT record per file (1 KiB) and the folders' indexes, with room to spare.
size_mib=$(( FILES / 256 + 512 ))
truncate -s "${size_mib}M" "$tmp"
mkntfs -F -Q -q -L BENCH -c 4096 "$tmp" >/dev/null 2>&1
mnt=$(mktemp -d /tmp/dm-bench-mnt-XXXXXX)
ntfs-3g -o no_detach,big_writes "$tmp" "$mnt" >/dev/null 2>&1 & pid=$!
for _ in $(seq 200); do mountpoint -q "$mnt" && break; sleep 0.05; done
/usr/bin/python3 - "$mnt" "$FILES" <<'PYEOF'
import os, sys
m, files = sys.argv[1], int(sys.argv[2])
per_folder, group = 500, 40
for n in range(files):
    k = n // per_folder
    d = f'{m}/dir{k // group:03d}/sub{k % group:02d}'
    if n % per_folder == 0:
        os.makedirs(d)
    with open(f'{d}/file{n:07d}.txt', 'wb') as f:
        f.write(b'payload %d\n' % n)
# 1 % deleted, spread over every folder: their records stay in the $MFT, marked free.
for n in range(0, files, 100):
    k = n // per_folder
    os.remove(f'{m}/dir{k // group:03d}/sub{k % group:02d}/file{n + 37:07d}.txt')
PYEOF
umount "$mnt"; wait "$pid"; rmdir "$mnt"
mv "$tmp" "$IMG"
