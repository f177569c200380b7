#!/usr/bin/env bash
# Builds with gcc --coverage (no sanitisers, no jemalloc), runs every test and prints line and
# branch coverage of each folder named as
# an argument (default: engine/imaging engine/ntfs engine/os). Not part of CI; needs gcovr
# (apt-get install gcovr). Usage: tools/coverage.sh [folder...]
# Env: DM_COV_BUILD (default build-cov), DM_COV_JOBS (default 3), DM_COV_SKIP_TESTS=1 to only
# report on counters left by an earlier run.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v gcovr >/dev/null || { echo "coverage.sh: needs gcovr (apt-get install gcovr)" >&2; exit 2; }
build=${DM_COV_BUILD:-build-cov}
jobs=${DM_COV_JOBS:-3}
folders=("$@")
[ ${#folders[@]} -gt 0 ] || folders=(engine/imaging engine/ntfs engine/os)
if [ "${DM_COV_SKIP_TESTS:-0}" != 1 ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DDM_JEMALLOC=OFF \
    "-DCMAKE_C_FLAGS=--coverage -fprofile-update=atomic" "-DCMAKE_CXX_FLAGS=--coverage -fprofile-update=atomic" \
    -DCMAKE_EXE_LINKER_FLAGS=--coverage -DCMAKE_SHARED_LINKER_FLAGS=--coverage >/dev/null
  cmake --build "$build" -j "$jobs"
  find "$build" -name '*.gcda' -delete
  (cd "$build" && ctest -j "$jobs" --timeout 900 --output-on-failure) || true
fi
# Branches the compiler adds for exceptions and for inlined library code are left out: they
# are not decisions of ours and no test could take them.
common=(--root . --object-directory "$build" --exclude-throw-branches --exclude-unreachable-branches
        --gcov-executable gcov-12)
# gcovr replaces its output file rather than writing into it, so it must never be /dev/null.
report=$(mktemp)
trap 'rm -f "$report"' EXIT
for f in "${folders[@]}"; do
  out=$(gcovr "${common[@]}" --filter "$f/" --print-summary -o "$report" 2>&1) || {
    echo "coverage.sh: gcovr failed for $f:" >&2
    echo "$out" | tail -3 >&2
    exit 1
  }
  echo "$out" | sed -n "s|^lines: |$f lines: |p; s|^branches: |$f branches: |p"
done
