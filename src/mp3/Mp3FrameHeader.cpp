// SPDX-License-Identifier: GPL-3.0-or-later
#include "mp3/Mp3FrameHeader.h"

#include <array>
#include <cstdint>

namespace {
// Bit rates in kbps by version (MPEG-1, or MPEG-2 and 2.5) and layer (1 to 3); index 0 is the
// free format.
constexpr std::array<std::array<std::array<int, 15>, 3>, 2> BitRates{{
    {{{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
      {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
      {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}}},
    {{{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
      {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
      {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}},
}};
constexpr std::array<int, 3> Mpeg1SampleRates{44100, 48000, 32000};
}  // namespace

std::optional<Mp3FrameHeader> ReadFrameHeader(const uchar* data, qsizetype size, qsizetype at)
{
    // All four header bytes must lie inside `size`.
    if (at + 4 > size)
        return std::nullopt;
    // The header is read big-endian, with the first byte in the top eight bits.
    const uint32_t header = uint32_t(data[at]) << 24 | uint32_t(data[at + 1]) << 16 | uint32_t(data[at + 2]) << 8
                            | uint32_t(data[at + 3]);
    const int version = (header >> 19) & 3;  // 0: 2.5, 1: reserved, 2: 2, 3: 1
    const int layerBits = (header >> 17) & 3;
    const int bitRateIndex = (header >> 12) & 15;
    const int sampleRateIndex = (header >> 10) & 3;
    // The top eleven bits must all be set. Reserved values of the version, layer, bit rate index
    // and sample rate index are rejected.
    if ((header & 0xFFE00000u) != 0xFFE00000u || version == 1 || layerBits == 0 || bitRateIndex == 15
        || sampleRateIndex == 3)
        return std::nullopt;
    // The layer bits count down: 3 gives layer 1 and 1 gives layer 3.
    const int layer = 4 - layerBits;
    const bool mpeg1 = version == 3;
    const int divisor = version == 3 ? 1 : version == 2 ? 2 : 4;
    const int sampleRate = Mpeg1SampleRates[sampleRateIndex] / divisor;
    // For example, MPEG-1 layer 3 with index 9 gives 128 from the table, which is 128000 bits per
    // second.
    const int bitRate = BitRates[mpeg1 ? 0 : 1][layer - 1][bitRateIndex] * 1000;
    const int padding = (header >> 9) & 1;
    Mp3FrameHeader frame;
    frame.sampleRate = sampleRate;
    // Layer 3 frames of MPEG-2 and 2.5 hold half as many samples as those of MPEG-1.
    frame.samples = layer == 1 ? 384 : layer == 3 && !mpeg1 ? 576 : 1152;
    frame.bitRate = bitRate / 1000;
    frame.mpeg1 = mpeg1;
    // Channel mode 3 is the single channel mode.
    frame.mono = ((header >> 6) & 3) == 3;
    // A free-format frame returns with `bytes` left at 0.
    if (bitRate == 0)
        return frame;
    // Layer 1 counts in four-byte slots, so padding adds 4 bytes. For example, 32 kbps at 32000 Hz
    // gives (12 + padding) * 4, which is 48 or 52. Other layers: 128 kbps at 44100 Hz gives 144 *
    // 128000 / 44100, which is 417, plus padding.
    if (layer == 1)
        frame.bytes = (12 * bitRate / sampleRate + padding) * 4;
    else
        frame.bytes = frame.samples / 8 * bitRate / sampleRate + padding;
    return frame;
}
