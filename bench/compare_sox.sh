#!/usr/bin/env bash
# tessarune-cli against the nearest sox command, file to file, on the same ten-minute
# 44.1 kHz 16-bit stereo input, in one run of interleaved rounds (TESSARUNE_BENCH_ROUNDS,
# default 5, best of them). Prints both times and how many times faster tessarune-cli is.
# sox runs with -D (no dither, as tessarune-cli never dithers) and rate -q. Jobs that sox has
# no counterpart for (the pans, Fix Distortion, Noise Removal without a profile, the found
# baseline, Vibrate) are left out. Installs sox when it is missing; files go to /dev/shm
# where it exists.
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v sox >/dev/null; then
  if [ "$(id -u)" -eq 0 ]; then apt-get install -y sox >/dev/null; else sudo apt-get install -y sox >/dev/null; fi
fi

build=build-bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target tessarune-cli >/dev/null
cli="$build/app/tessarune-cli"

default_dir=${TMPDIR:-/tmp}
[ -d /dev/shm ] && default_dir=/dev/shm
work=$(mktemp -d "${TESSARUNE_BENCH_DIR:-$default_dir}/tessarune-sox-XXXXXX")
trap 'rm -rf "$work"' EXIT
in="$work/long.wav"
sox -n -r 44100 -b 16 -c 2 "$in" synth 600 sine 220 sine 331 vol 0.5
out="$work/out.wav"
flac="$work/out.flac"
# The first 262144 frames of the input, as sox reads them from a pipe for the paste jobs.
head="|sox $in -p trim 0 262144s"

job() {
  local name=$1 ours=$2 theirs=$3
  printf '%s/ours\t%s %s\n' "$name" "$cli" "$ours"
  printf '%s/theirs\tsox -D %s\n' "$name" "$theirs"
}

{
  job info            "info $in"                                  "$in -n stat"
  job mute            "effect mute $in $out"                      "$in $out vol 0"
  job quick-fade-in   "effect quick-fade-in $in $out"             "$in $out fade t 600"
  job quick-fade-out  "effect quick-fade-out $in $out"            "$in $out fade t 0 600 600"
  job invert          "effect invert $in $out"                    "$in $out vol -1"
  job reverse         "effect reverse $in $out"                   "$in $out reverse"
  job swap-channels   "effect swap-channels $in $out"             "$in $out swap"
  job volume          "effect volume $in $out --factor 0.5"       "$in $out vol 0.5"
  job fade            "effect fade $in $out --from 1 --to 0"      "$in $out fade t 0 600 600"
  job baseline-value  "effect baseline $in $out --value 10"       "$in $out dcshift 0.0003"
  job echo            "effect echo $in $out --delay 50 --volume 0.5" "$in $out echo 1 1 50 0.5"
  job insert-silence  "effect insert-silence $in $out --ms 5000"  "$in $out pad 5"
  job to-mono         "convert $in $out --format 10"              "$in $out channels 1"
  job to-22050        "convert $in $out --format 7"               "$in $out rate -q 22050"
  job to-8-bit        "convert $in $out --format 9"               "$in -b 8 $out"
  job to-11025-8-mono "convert $in $out --format 0"               "$in -b 8 $out channels 1 rate -q 11025"
  job to-flac         "convert $in $flac --format 11"             "$in $flac"
  job delete          "edit delete $in $out --start 1000 --count 262144" "$in $out trim 0 =1000s =263144s"
  job crop            "edit crop $in $out --start 1000 --count 13230000" "$in $out trim 1000s 13230000s"
  job paste-insert    "paste insert $in $in $out --src-count 262144" "'$head' $in $out"
  job paste-mix       "paste mix $in $in $out --src-count 262144" "-m -v 1 $in -v 1 '$head' $out"
} | python3 bench/interleaved_rounds.py pairs
