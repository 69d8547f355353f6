#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the tools need, when missing.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  clang libclang-rt-dev          # libFuzzer and the sanitizer runtimes
  libgtest-dev libgmock-dev      # unit tests
  libbenchmark-dev               # bench/
  libcli11-dev                   # tessarune-cli's arguments
  qt6-base-dev                   # the editor window (Widgets, and QtTest for its tests)
  libsdl2-dev                    # sound output
  libsndfile1-dev                # FLAC, Ogg, AIFF, 24-bit and float WAV, MP3
  libsqlite3-dev                 # the crash-recovery journal
  libebur128-dev                 # the loudness meter the tests compare loudness and true peak with
  libfftw3-dev                   # Fourier transforms (spectra, spectrogram)
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
  "${missing[@]}"
