#!/usr/bin/env bash
# Whole-process comparison: every batch job of tessarune-cli on a ten-minute 44.1 kHz 16-bit
# stereo file, as a ratio to copying the same file with cp, with its peak memory; info, and
# info --stats beside it, also as a ratio to reading the file with cat, on that file and info
# on white noise, whose sign changes at about every other sample. Rounds are interleaved
# (TESSARUNE_BENCH_ROUNDS, default 5, best of them). Files go to /dev/shm where it exists, so
# that no disk is timed.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build-bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target tessarune-cli >/dev/null
cli="$build/app/tessarune-cli"

default_dir=${TMPDIR:-/tmp}
[ -d /dev/shm ] && default_dir=/dev/shm
work=$(mktemp -d "${TESSARUNE_BENCH_DIR:-$default_dir}/tessarune-compare-XXXXXX")
trap 'rm -rf "$work"' EXIT
in="$work/long.wav"
python3 - "$in" <<'PY'
import math, random, struct, sys
frames = 600 * 44100
# Two tones and a little noise over four seconds, repeated: music-like sign changes.
random.seed(3)
period = [int(9000 * math.sin(2 * math.pi * 220 * i / 44100) +
              3000 * math.sin(2 * math.pi * 1760 * i / 44100)) + random.randint(-100, 100)
          for i in range(4 * 44100)]
block = b"".join(struct.pack("<hh", v, -v) for v in period)
data = (block * (frames * 4 // len(block) + 1))[:frames * 4]
with open(sys.argv[1], "wb") as f:
    f.write(b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVEfmt " +
            struct.pack("<IHHIIHH", 16, 1, 2, 44100, 176400, 4, 16) +
            b"data" + struct.pack("<I", len(data)) + data)
PY
noise="$work/noise.wav"
python3 - "$in" "$noise" <<'PY'
import random, shutil, sys
# The same header over uniformly random samples.
shutil.copyfile(sys.argv[1], sys.argv[2])
with open(sys.argv[2], "r+b") as f:
    f.seek(44)
    f.write(random.Random(5).randbytes(600 * 44100 * 4))
PY
out="$work/out.wav"
# Change Frequency by 10 % writes ten times its input: it is also timed against copying a file
# of its output's size.
tenfold="$work/tenfold.wav"
"$cli" effect change-frequency "$in" "$tenfold" --percent 10

{
  printf 'cp\tcp %s %s\n' "$in" "$work/copy.wav"
  printf 'cat\tcat %s\n' "$in"
  printf 'info\t%s info %s\n' "$cli" "$in"
  printf 'info stats\t%s info --stats %s\n' "$cli" "$in"
  printf 'cat noise\tcat %s\n' "$noise"
  printf 'info noise\t%s info %s\n' "$cli" "$noise"
  for effect in mute quick-fade-in quick-fade-out fix-distortion invert pan-left-to-right \
                pan-right-to-left reverse swap-channels; do
    printf 'effect %s\t%s effect %s %s %s\n' "$effect" "$cli" "$effect" "$in" "$out"
  done
  printf 'effect volume --factor 0.5\t%s effect volume %s %s --factor 0.5\n' "$cli" "$in" "$out"
  printf 'effect fade --from 1 --to 0\t%s effect fade %s %s --from 1 --to 0\n' "$cli" "$in" "$out"
  printf 'effect baseline\t%s effect baseline %s %s\n' "$cli" "$in" "$out"
  printf 'effect baseline --value 10\t%s effect baseline %s %s --value 10\n' "$cli" "$in" "$out"
  printf 'effect echo --delay 50\t%s effect echo %s %s --delay 50 --volume 0.5\n' "$cli" "$in" "$out"
  printf 'effect echo --linear\t%s effect echo %s %s --delay 50 --volume 0.5 --linear\n' \
    "$cli" "$in" "$out"
  printf 'effect noise-removal\t%s effect noise-removal %s %s\n' "$cli" "$in" "$out"
  printf 'effect change-frequency -r 22050\t%s effect change-frequency %s %s --rate 22050\n' \
    "$cli" "$in" "$out"
  printf 'cp tenfold\tcp %s %s\n' "$tenfold" "$work/copy-tenfold.wav"
  printf 'effect change-frequency -p 10\t%s effect change-frequency %s %s --percent 10\n' \
    "$cli" "$in" "$out"
  printf 'effect insert-silence --ms 5000\t%s effect insert-silence %s %s --ms 5000\n' \
    "$cli" "$in" "$out"
  # 11025 Hz 8-bit mono, 22050 Hz 16-bit stereo, 44100 Hz 8-bit stereo, 44100 Hz 16-bit mono.
  for format in 0 7 9 10; do
    printf 'convert --format %s\t%s convert %s %s --format %s\n' "$format" "$cli" "$in" "$out" "$format"
  done
  printf 'convert to FLAC\t%s convert %s %s --format 11\n' "$cli" "$in" "$work/out.flac"
  printf 'edit delete\t%s edit delete %s %s --start 1000 --count 262144\n' "$cli" "$in" "$out"
  printf 'edit crop\t%s edit crop %s %s --start 1000 --count 13230000\n' "$cli" "$in" "$out"
  printf 'paste insert\t%s paste insert %s %s %s --src-count 262144\n' "$cli" "$in" "$in" "$out"
  printf 'paste mix\t%s paste mix %s %s %s --src-count 262144\n' "$cli" "$in" "$in" "$out"
} | python3 bench/interleaved_rounds.py ratios cp info=cat 'info stats=cat' 'info stats=info' \
    'info noise=cat noise' 'effect change-frequency -p 10=cp tenfold'

