#!/usr/bin/env bash
# Runs one dm-inspect over a set of images and keeps its answers, so that the answers of two
# builds can be compared: `list` on every image, `partitions` too, and `carve` on the images
# given with --carve. Compressed images (.gz, .tgz, .tar.xz) are unpacked into a work folder.
# Usage: compare_outputs.sh DM_INSPECT OUT_DIR [--carve IMAGE]... IMAGE_OR_FOLDER...
# Then: diff -r OUT_DIR_BEFORE OUT_DIR_AFTER
set -euo pipefail
tool=$(realpath "$1"); out=$2; shift 2
mkdir -p "$out"
work=$(mktemp -d /tmp/dm-compare-XXXXXX)
trap 'rm -rf "$work"' EXIT
carve=() images=()
while [ $# -gt 0 ]; do
  if [ "$1" = --carve ]; then carve+=("$2"); shift 2; continue; fi
  if [ -d "$1" ]; then
    while IFS= read -r f; do images+=("$f"); done < <(find "$1" -type f | sort)
  else
    images+=("$1")
  fi
  shift
done
run() { # NAME CMD... : stdout, stderr and exit code of one run, under NAME in OUT_DIR
  local name=$1; shift
  local rc=0
  timeout 600 "$@" >"$out/$name.out" 2>"$out/$name.err" || rc=$?
  echo "$rc" >"$out/$name.rc"
}
for img in "${images[@]}"; do
  base=$(basename "$img")
  case "$img" in
    *.txt) continue ;;
    *.tgz|*.tar.gz|*.tar.xz)
      d="$work/$base.d"; mkdir -p "$d"; tar -xf "$img" -C "$d"
      mapfile -t inner < <(find "$d" -type f | sort); set -- "${inner[@]}" ;;
    *.gz) zcat "$img" >"$work/${base%.gz}"; set -- "$work/${base%.gz}" ;;
    *) set -- "$img" ;;
  esac
  for f in "$@"; do
    name=$base; [ "$#" -eq 1 ] || name="$base:$(basename "$f")"
    run "$name.list" "$tool" list "$f"
    run "$name.partitions" "$tool" partitions "$f"
  done
  rm -rf "${work:?}"/*
done
for img in "${carve[@]}"; do
  run "$(basename "$img").carve" "$tool" carve "$img"
done
echo "$(ls "$out" | wc -l) files in $out"
