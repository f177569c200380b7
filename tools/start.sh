#!/usr/bin/env bash
# Installs what is needed, builds the optimised configuration and starts Dunmarrow; arguments go
# to the program. Run it as your own user: the packages are installed through sudo, and the
# program asks for the administrator password itself, only to read disks. As root with no
# desktop user (a root login) the program does not open its window and says why; with
# --allow-root-window it opens it as root all the same.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DDM_TESTS=OFF >/dev/null
cmake --build build-release -j "$(nproc)"
exec ./build-release/dunmarrow "$@"
