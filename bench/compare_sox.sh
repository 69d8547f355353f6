#!/usr/bin/env bash
# tessarune-cli against the nearest sox command, file to file, on the same ten-minute
# 44.1 kHz 16-bit stereo input, in one run. Prints each time (best of three) and how many
# times faster tessarune-cli is. Installs sox when it is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v sox >/dev/null; then
  if [ "$(id -u)" -eq 0 ]; then apt-get install -y sox >/dev/null; else sudo apt-get install -y sox >/dev/null; fi
fi

build=build-bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target tessarune-cli >/dev/null
cli="$build/app/tessarune-cli"

work=$(mktemp -d "${TESSARUNE_BENCH_DIR:-${TMPDIR:-/tmp}}/tessarune-sox-XXXXXX")
trap 'rm -rf "$work"' EXIT
in="$work/long.wav"
sox -n -r 44100 -b 16 -c 2 "$in" synth 600 sine 220 sine 331 vol 0.5

best() {
  python3 - "$@" <<'PY'
import subprocess, sys, time
times = []
for _ in range(3):
    start = time.perf_counter()
    subprocess.run(sys.argv[1:], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    times.append(time.perf_counter() - start)
print(f"{min(times):.3f}")
PY
}

printf '%-14s %10s %10s %8s\n' "job" "tessarune" "sox" "ratio"
compare() {
  local name=$1 ours=$2 theirs=$3
  # shellcheck disable=SC2086
  local a b
  a=$(best $cli $ours)
  b=$(best sox $theirs)
  printf '%-14s %9ss %9ss %7.1fx\n' "$name" "$a" "$b" "$(python3 -c "print($b / $a)")"
}
out="$work/out.wav"
compare reverse  "effect reverse $in $out"                     "$in $out reverse"
compare vol      "effect volume $in $out --factor 0.5"         "$in $out vol 0.5"
compare fade     "effect fade $in $out --from 1 --to 0"        "$in $out fade t 0 600 600"
compare echo     "effect echo $in $out --delay 50 --volume 0.5" "$in $out echo 1 1 50 0.5"
compare mono     "convert $in $out --format 10"                "$in $out channels 1"
compare rate     "convert $in $out --format 7"                 "$in $out rate 22050"
compare 8-bit    "convert $in $out --format 9"                 "$in -b 8 $out"
