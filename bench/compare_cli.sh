#!/usr/bin/env bash
# Whole-process comparison: tessarune-cli editing a ten-minute 44.1 kHz 16-bit stereo file
# against copying the same file with cp. Prints each time and the ratio to cp.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build-bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target tessarune-cli >/dev/null
cli="$build/app/tessarune-cli"

work=$(mktemp -d "${TESSARUNE_BENCH_DIR:-${TMPDIR:-/tmp}}/tessarune-compare-XXXXXX")
trap 'rm -rf "$work"' EXIT
python3 - "$work/long.wav" <<'PY'
import struct, sys
frames = 600 * 44100
data = bytes((i * 7) & 0xFF for i in range(65536)) * (frames * 4 // 65536 + 1)
data = data[:frames * 4]
with open(sys.argv[1], "wb") as f:
    f.write(b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVEfmt " +
            struct.pack("<IHHIIHH", 16, 1, 2, 44100, 176400, 4, 16) +
            b"data" + struct.pack("<I", len(data)) + data)
PY

seconds() {
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}

best() {
  local best=999999 t
  for _ in 1 2 3; do
    t=$(seconds "$@")
    best=$(echo "if ($t < $best) $t else $best" | bc -l)
  done
  echo "$best"
}

copy=$(best cp "$work/long.wav" "$work/copy.wav")
printf '%-40s %8.3f s\n' "cp" "$copy"
for job in "edit delete $work/long.wav $work/out.wav --start 1000 --count 262144" \
           "edit crop $work/long.wav $work/out.wav --start 1000 --count 13230000" \
           "paste insert $work/long.wav $work/long.wav $work/out.wav --src-count 262144" \
           "effect insert-silence $work/long.wav $work/out.wav --ms 5000"; do
  # shellcheck disable=SC2086
  t=$(best "$cli" $job)
  printf '%-40s %8.3f s  %5.2f x cp\n' "${job%% $work*}" "$t" "$(echo "$t / $copy" | bc -l)"
done
