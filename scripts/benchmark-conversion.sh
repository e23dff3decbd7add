#!/bin/sh
# Converts twenty 30-second MP3s with bass 25 and treble -5 (two bass passes and one treble
# pass per file) through the conversion engine one file at a time, through the engine with its
# default number of files at once (one for each core), and as the same sox command lines in a
# plain shell loop, and prints the wall times, their ratios and the engine's own processor time.
# Usage: scripts/benchmark-conversion.sh [build folder]   (default: build-bench)
set -eu
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${1:-$source_dir/build-bench}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake -S "$source_dir" -B "$build_dir" -G Ninja -DBUILD_TESTING=ON >/dev/null
cmake --build "$build_dir" --target batch-benchmark >/dev/null
benchmark="$build_dir/scripts/benchmark/batch-benchmark"
jobs=$(nproc)

mkdir -p "$work/in"
echo "making 20 test files of 30 seconds..."
for i in $(seq -w 1 20); do
    sox -n -r 44100 -c 2 -C 128 "$work/in/track$i.mp3" synth 30 sine 40 synth 30 sine mix 10000 vol 0.3
done

# Runs the engine with $1 files at once into a fresh folder; prints its wall seconds.
engine_round() {
    rm -rf "$work/engine"
    mkdir -p "$work/engine"
    "$benchmark" "$work/engine/" "$1" 25 -5 "128 kbps" "$work"/in/*.mp3 > "$work/engine.txt"
    sed -n 's/^engine seconds: //p' "$work/engine.txt"
}

# The command lines the engine runs for one file, one file after another.
shell_round() {
    rm -rf "$work/shell"
    mkdir -p "$work/shell"
    start=$(date +%s.%N)
    for input in "$work"/in/*.mp3; do
        name=$(basename "$input" .mp3)
        w="$work/shell/.$name"
        sox --no-glob -G "$input" "$w-1.sox" gain bass +5
        cp "$w-1.sox" "$w-2.sox"
        sox --no-glob -G "$w-2.sox" "$w-3.sox" gain bass +20
        sox --no-glob -G "$w-3.sox" -C 128 "$w-4.mp3" gain treble -5 pad 0 1152s
        mv "$w-4.mp3" "$work/shell/$name.mp3"
        rm -f "$w-1.sox" "$w-2.sox" "$w-3.sox"
    done
    end=$(date +%s.%N)
    awk "BEGIN { printf \"%.3f\", $end - $start }"
}

fastest() {
    awk "BEGIN { a = \"$1\"; print (a == \"\" || $2 < a + 0) ? $2 : a }"
}

# The three take turns for a few rounds, and each one's fastest round counts, so that a passing
# load on the machine weighs on none of them.
rounds=${ROUNDS:-5}
one=""
many=""
shell=""
for round in $(seq 1 "$rounds"); do
    seconds=$(engine_round 1)
    echo "round $round: engine, 1 file at a time: $seconds s, of which its own processor time $(sed -n "s/^engine's own processor seconds: //p" "$work/engine.txt") s ($(head -1 "$work/engine.txt"))"
    one=$(fastest "$one" "$seconds")
    seconds=$(engine_round "$jobs")
    echo "round $round: engine, $jobs files at a time: $seconds s ($(head -1 "$work/engine.txt"))"
    many=$(fastest "$many" "$seconds")
    seconds=$(shell_round)
    echo "round $round: shell loop: $seconds s"
    shell=$(fastest "$shell" "$seconds")
done

echo "fastest engine seconds, 1 file at a time: $one"
echo "fastest engine seconds, $jobs files at a time: $many"
echo "fastest shell loop seconds: $shell"
awk "BEGIN { printf \"ratio $jobs at a time / 1 at a time: %.3f\\nratio 1 at a time / shell loop: %.3f\\n\", $many / $one, $one / $shell }"
