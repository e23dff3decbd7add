#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Converts twenty 30-second MP3s with bass 25 and treble -5 through the conversion engine one
# file at a time, through the engine with its default number of files at once (one for each
# core), as one sox call per file with the same effects in a plain shell loop (the floor), the
# same calls as many at once as the engine runs, and as ffmpeg's decoder piped into the same
# sox run as the engine's (the other decoder it could use), and prints the wall times, their
# ratios and the engine's own processor time.
# Usage: [FILES=n] [SECONDS_EACH=s] [ROUNDS=r] scripts/benchmark-conversion.sh [build folder]
# (default: 20 files of 30 s, 5 rounds, build-bench). FILES=200 SECONDS_EACH=2 shows what each
# file costs beyond its audio.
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
files=${FILES:-20}
length=${SECONDS_EACH:-30}
echo "making $files test files of $length seconds..."
for i in $(seq -w 1 "$files"); do
    sox -n -r 44100 -c 2 -C 128 "$work/in/track$i.mp3" synth "$length" sine 40 synth "$length" sine mix 10000 vol 0.3
done

# Runs the engine with $1 files at once into a fresh folder; prints its wall seconds.
engine_round() {
    rm -rf "$work/engine"
    mkdir -p "$work/engine"
    "$benchmark" "$work/engine/" "$1" 25 -5 "128 kbps" "$work"/in/*.mp3 > "$work/engine.txt"
    sed -n 's/^engine seconds: //p' "$work/engine.txt"
}

# One sox call per file with the file's effects, $1 files at once.
shell_round() {
    rm -rf "$work/shell"
    mkdir -p "$work/shell"
    start=$(date +%s.%N)
    (cd "$work/in" && ls | xargs -P "$1" -I{} sox --no-glob -G --temp "$work" {} -C 128 "$work/shell/{}" \
        gain bass +5 bass +20 treble -5 pad 0 1152s)
    end=$(date +%s.%N)
    awk "BEGIN { printf \"%.3f\", $end - $start }"
}

# ffmpeg's float decoder into the engine's sox run, one file after another.
ffmpeg_round() {
    rm -rf "$work/ffmpeg"
    mkdir -p "$work/ffmpeg"
    start=$(date +%s.%N)
    for input in "$work"/in/*.mp3; do
        ffmpeg -v error -i "$input" -f f32le - | sox --no-glob --temp "$work" -t f32 -r 44100 -c 2 - -C 128 \
            "$work/ffmpeg/$(basename "$input")" gain -h -6.0206 biquad 2 0 0 1 0 0 bass +5 bass +20 treble -5 \
            pad 0 1152s gain -r
    done
    end=$(date +%s.%N)
    awk "BEGIN { printf \"%.3f\", $end - $start }"
}

# The median of the numbers given, one a line.
median() {
    sort -n | awk '{ value[NR] = $1 } END { print (NR % 2) ? value[(NR + 1) / 2] : (value[NR / 2] + value[NR / 2 + 1]) / 2 }'
}

# The three take turns for a few rounds, and each one's median round counts, so that a passing
# load on the machine weighs on none of them more than on the others.
rounds=${ROUNDS:-5}
: > "$work/one.txt"
: > "$work/many.txt"
: > "$work/shell.txt"
: > "$work/shells.txt"
: > "$work/ffmpeg.txt"
for round in $(seq 1 "$rounds"); do
    seconds=$(engine_round 1)
    echo "round $round: engine, 1 file at a time: $seconds s, of which its own processor time $(sed -n "s/^engine's own processor seconds: //p" "$work/engine.txt") s ($(head -1 "$work/engine.txt"))"
    echo "$seconds" >> "$work/one.txt"
    seconds=$(engine_round "$jobs")
    echo "round $round: engine, $jobs files at a time: $seconds s ($(head -1 "$work/engine.txt"))"
    echo "$seconds" >> "$work/many.txt"
    seconds=$(shell_round 1)
    echo "round $round: shell loop: $seconds s"
    echo "$seconds" >> "$work/shell.txt"
    seconds=$(shell_round "$jobs")
    echo "round $round: shell, $jobs files at a time: $seconds s"
    echo "$seconds" >> "$work/shells.txt"
    seconds=$(ffmpeg_round)
    echo "round $round: ffmpeg into sox: $seconds s"
    echo "$seconds" >> "$work/ffmpeg.txt"
done
one=$(median < "$work/one.txt")
many=$(median < "$work/many.txt")
shell=$(median < "$work/shell.txt")
shells=$(median < "$work/shells.txt")
ffmpeg=$(median < "$work/ffmpeg.txt")

echo "median engine seconds, 1 file at a time: $one"
echo "median engine seconds, $jobs files at a time: $many"
echo "median shell loop seconds: $shell"
echo "median shell seconds, $jobs files at a time: $shells"
echo "median ffmpeg into sox seconds: $ffmpeg"
awk "BEGIN { printf \"ratio $jobs at a time / 1 at a time: %.3f\\nratio 1 at a time / shell loop: %.3f\\nratio $jobs at a time / shell, $jobs at a time: %.3f\\nratio 1 at a time / ffmpeg into sox: %.3f\\n\", $many / $one, $one / $shell, $many / $shells, $one / $ffmpeg }"
