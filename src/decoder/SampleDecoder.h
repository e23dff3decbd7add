// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

// How the samples are written: 32-bit floats in the machine's byte order, channels interleaved,
// at `sampleRate`, the stream's own, with `channels` channels (1 or 2; a stream whose channels
// change on the way is mixed or doubled to these), each multiplied by `scale`.
struct SampleFormat {
    int sampleRate = 0;
    int channels = 0;
    float scale = 1;
    // The samples from `start` on, at most `length` of them (0: to the end), per channel.
    std::uint64_t start = 0;
    std::uint64_t length = 0;
};

struct DecodeResult {
    std::string failure;  // empty when the whole stream was decoded
    std::uint64_t samples = 0;  // per channel, written
};

// The bytes of the file that hold the stream: all of its `size` bytes but the `skippedBytes`
// from `skippedAt` on (a frame that describes the stream and holds no audio).
struct StreamBytes {
    int fd = -1;
    std::int64_t size = 0;
    std::int64_t skippedAt = 0;
    std::int64_t skippedBytes = 0;
};

// Decodes the MP3 stream in `input` into `outputFd`, gapless: an info frame's encoder delay and
// padding are left out.
DecodeResult DecodeSamples(const StreamBytes& input, int outputFd, const SampleFormat& format);
