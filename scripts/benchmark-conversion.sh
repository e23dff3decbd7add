#!/bin/sh
# Converts twenty 30-second MP3s through the conversion engine, then runs the same sox
# command lines in a plain shell loop, and prints both wall times and the engine's overhead.
# Usage: scripts/benchmark-conversion.sh [build folder]   (default: build-bench)
set -eu
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${1:-$source_dir/build-bench}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake -S "$source_dir" -B "$build_dir" -G Ninja -DBUILD_TESTING=ON >/dev/null
cmake --build "$build_dir" --target batch-benchmark >/dev/null
benchmark="$build_dir/scripts/benchmark/batch-benchmark"

mkdir -p "$work/in" "$work/engine" "$work/shell"
echo "making 20 test files of 30 seconds..."
for i in $(seq -w 1 20); do
    sox -n -r 44100 -c 2 -C 128 "$work/in/track$i.mp3" synth 30 sine 40 synth 30 sine mix 10000 vol 0.3
done

# bass 5 and treble -5: one bass pass, then one treble pass on its result, per file. The two
# take turns for a few rounds, and each one's fastest round counts, so that a passing load on
# the machine weighs on neither.
rounds=${ROUNDS:-5}
engine=""
shell=""
for round in $(seq 1 "$rounds"); do
    rm -rf "$work/engine" "$work/shell"
    mkdir -p "$work/engine" "$work/shell"
    "$benchmark" "$work/engine/" 5 -5 "128 kbps" "$work"/in/*.mp3 > "$work/engine.txt"
    seconds=$(sed -n 's/^engine seconds: //p' "$work/engine.txt")
    echo "round $round: engine $seconds s, of which its own processor time $(sed -n "s/^engine's own processor seconds: //p" "$work/engine.txt") s ($(head -1 "$work/engine.txt"))"
    engine=$(awk "BEGIN { e = \"$engine\"; print (e == \"\" || $seconds < e + 0) ? $seconds : e }")

    start=$(date +%s.%N)
    for input in "$work"/in/*.mp3; do
        name=$(basename "$input" .mp3)
        sox --no-glob -G "$input" "$work/shell/${name}tmp3.sox" gain bass +5
        sox --no-glob -G "$work/shell/${name}tmp3.sox" -C 128 "$work/shell/${name}tmp4.mp3" gain treble -5 pad 0 1152s
        mv "$work/shell/${name}tmp4.mp3" "$work/shell/$name.mp3"
        rm -f "$work/shell/${name}tmp3.sox"
    done
    end=$(date +%s.%N)
    seconds=$(awk "BEGIN { printf \"%.3f\", $end - $start }")
    echo "round $round: shell loop $seconds s"
    shell=$(awk "BEGIN { s = \"$shell\"; print (s == \"\" || $seconds < s + 0) ? $seconds : s }")
done

echo "fastest engine seconds: $engine"
echo "fastest shell loop seconds: $shell"
awk "BEGIN { printf \"ratio engine/shell: %.4f\\nengine overhead: %.2f%% of the batch's wall time\\n\", $engine / $shell, 100 * ($engine - $shell) / $engine }"
