#!/usr/bin/env bash
# Installs what is needed, builds the optimised configuration and starts Dunmarrow.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DDM_TESTS=OFF >/dev/null
cmake --build build-release -j "$(nproc)"
exec ./build-release/dunmarrow
