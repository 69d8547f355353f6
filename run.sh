#!/usr/bin/env bash
# Installs what is missing, builds, and starts Tessarune.
set -euo pipefail
cd "$(dirname "$0")"

scripts/ensure-packages.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target tessarune-cli
exec build/app/tessarune-cli "${@:---help}"
