#!/usr/bin/env bash
# Installs what is missing, builds, and starts the Tessarune editor with the files given.
set -euo pipefail
cd "$(dirname "$0")"

scripts/ensure-packages.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target tessarune tessarune-cli
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: no display to open the window on (set DISPLAY, or start Xvfb)." >&2
  echo "The batch tool works without one: build/app/tessarune-cli --help" >&2
  exit 1
fi
exec build/app/tessarune "$@"
