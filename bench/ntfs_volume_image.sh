#!/usr/bin/env bash
# Builds (once) and caches an NTFS benchmark image that looks like a user's volume rather than
# one folder of tiny files, written through ntfs-3g; 1 % of the files are deleted afterwards.
#   small: FILES files of 30 bytes to 3 KiB in 2,220 folders, about half of them too large to
#          stay resident in their MFT records; a fifth with Cyrillic names.
#   mixed: FILES files from a few hundred bytes to megabytes in 2,220 folders (most small, a few
#          in the megabytes), the larger ones written in two or three pieces with other files in
#          between so that they carry several runs; a fifth with Cyrillic names, some names of
#          100 to 200 characters.
# A million files take a quarter of an hour or more on a busy machine; the image is kept and
# reused. Folders: 20 at the top, 10 in each, 10 in each of those.
# Usage: bench/ntfs_volume_image.sh small|mixed FILES IMAGE   (prints nothing on success)
set -euo pipefail
KIND=$1 FILES=$2 IMG=$3
[ -f "$IMG" ] && exit 0
case $KIND in small|mixed) ;; *) echo "kind must be small or mixed" >&2; exit 2 ;; esac
mkdir -p "$(dirname "$IMG")"
echo "building $IMG ($KIND, $FILES files; once)..." >&2
tmp=$IMG.partial; rm -f "$tmp"
# A 1 KiB MFT record and a 4 KiB cluster per file at most, the large files of the mixed kind
# (about 3 KiB a file on average) and the folders' indexes, with room to spare; the image file
# is sparse, so the room costs nothing.
size_mib=$(( FILES * 16 / 1024 + 1024 ))
truncate -s "${size_mib}M" "$tmp"
mkntfs -F -Q -q -L BENCH -c 4096 "$tmp" >/dev/null 2>&1
mnt=$(mktemp -d /tmp/dm-bench-mnt-XXXXXX)
ntfs-3g -o no_detach,big_writes "$tmp" "$mnt" >/dev/null 2>&1 & pid=$!
for _ in $(seq 200); do mountpoint -q "$mnt" && break; sleep 0.05; done
/usr/bin/python3 - "$mnt" "$FILES" "$KIND" <<'PYEOF'
import os, random, sys
m, files, kind = sys.argv[1], int(sys.argv[2]), sys.argv[3]
r = random.Random(30)
fill = bytes(range(256)) * (8 << 12)  # 8 MiB of filler
words = ['report', 'holiday', 'scan', 'invoice', 'draft', 'photo', 'notes', 'backup', 'letter', 'budget']
cyrillic = ['отчёт', 'отпуск', 'фото', 'счёт', 'черновик', 'заметки', 'письмо', 'бюджет', 'Москва', 'дача']
exts = ['.jpg', '.docx', '.pdf', '.txt', '.xlsx', '.png', '.mp4', '.csv', '']

folders = []
for a in range(20):
    top = f'{m}/Folder {a:02d}'
    folders.append(top)
    for b in range(10):
        mid = f'{top}/Проект {b}' if b % 5 == 0 else f'{top}/Project {b}'
        folders.append(mid)
        for c in range(10):
            folders.append(f'{mid}/{2000 + c} archive')
for d in folders:
    os.makedirs(d)

def name(n):
    pool = cyrillic if n % 5 == 0 else words
    base = f'{r.choice(pool)} {r.choice(pool)} {n:07d}'
    if kind == 'mixed' and n % 50 == 7:  # a long name, 100 to 200 characters
        base = (base + ' ' + ' '.join(r.choice(pool) for _ in range(40)))[:r.randrange(100, 196)]
    return base + r.choice(exts)

def size():
    if kind == 'small':
        return r.randrange(30, 3073)
    x = r.random()
    if x < 0.90:
        return r.randrange(200, 4096)
    if x < 0.995:
        return int(4096 * 16 ** r.random())  # 4 KiB to 64 KiB
    return int(65536 * 64 ** r.random())     # 64 KiB to 4 MiB

def put(f, n):
    while n > 0:
        k = min(n, len(fill))
        f.write(fill[:k])
        n -= k

per = files // len(folders)
extra = files - per * len(folders)
n = 0
paths = []
for i, d in enumerate(folders):
    later = []  # the rest of the larger files, written after the folder's other files
    for _ in range(per + (1 if i < extra else 0)):
        p = f'{d}/{name(n)}'
        s = size()
        with open(p, 'wb') as f:
            if kind == 'mixed' and s >= 16384:
                pieces = 3 if n % 3 == 0 else 2
                first = s // pieces
                put(f, first)
                later.append((p, s - first, pieces - 1))
            else:
                put(f, s)
        paths.append(p)
        n += 1
    for p, rest, pieces in later:
        with open(p, 'ab') as f:
            put(f, rest // pieces)
    for p, rest, pieces in later:
        if pieces > 1:
            with open(p, 'ab') as f:
                put(f, rest - rest // pieces)
# 1 % deleted, spread over every folder: their records stay in the $MFT, marked free.
for p in r.sample(paths, files // 100):
    os.remove(p)
PYEOF
umount "$mnt"; wait "$pid"; rmdir "$mnt"
mv "$tmp" "$IMG"
