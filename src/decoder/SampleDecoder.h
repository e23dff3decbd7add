// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

// How the samples are written: 32-bit floats in the machine's byte order, channels interleaved,
// at `sampleRate` with `channels` channels (1 or 2; a stream that changes its format on the way
// is converted to this one), each multiplied by `scale`.
struct SampleFormat {
    int sampleRate = 0;
    int channels = 0;
    float scale = 1;
};

struct DecodeResult {
    std::string failure;  // empty when the whole stream was decoded
    std::uint64_t samples = 0;  // per channel, written
};

// Decodes the MP3 stream read from `inputFd` into `outputFd`, gapless: an info frame's encoder
// delay and padding are left out.
DecodeResult DecodeSamples(int inputFd, int outputFd, const SampleFormat& format);
