// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/LowBitrateSampleRate.h"

#include <algorithm>
#include <array>

namespace {

// Layer III bit rates per MPEG version (kbps); the version follows from the sample rate.
constexpr std::array<int, 14> Mpeg1Rates{32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
constexpr std::array<int, 14> Mpeg2Rates{8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
// LAME writes MPEG-2.5 (8 to 12 kHz) up to 64 kbps only.
constexpr std::array<int, 8> Mpeg25Rates{8, 16, 24, 32, 40, 48, 56, 64};

bool IsWritableBitRate(int kbps, int sampleRate)
{
    const auto contains = [kbps](const auto& rates) {
        return std::find(rates.begin(), rates.end(), kbps) != rates.end();
    };
    if (sampleRate >= 32000)
        return contains(Mpeg1Rates);
    if (sampleRate >= 16000)
        return contains(Mpeg2Rates);
    return contains(Mpeg25Rates);
}

struct LameChoice {
    int kbps;
    int stereoSampleRate;
    int monoSampleRate;
};

// The sample rate LAME 3.100 picks by itself for the bit rates that no MPEG-1 rate offers
// (measured with `lame -b` on 32, 44.1 and 48 kHz input).
constexpr std::array<LameChoice, 3> LameChoices{{{8, 8000, 8000}, {16, 8000, 16000}, {24, 8000, 16000}}};

// 144 kbps exists only at the half rates; LAME left to itself writes 128 kbps instead.
constexpr int HalfRateOnlyBitRate = 144;

}  // namespace

std::optional<int> LowBitrateSampleRate(int kbps, int inputSampleRate, int channels)
{
    if (IsWritableBitRate(kbps, inputSampleRate))
        return std::nullopt;
    if (kbps == HalfRateOnlyBitRate && inputSampleRate >= 32000)
        return inputSampleRate / 2;
    for (const LameChoice& choice : LameChoices) {
        const int sampleRate = channels == 1 ? choice.monoSampleRate : choice.stereoSampleRate;
        if (choice.kbps == kbps && sampleRate < inputSampleRate)
            return sampleRate;
    }
    return std::nullopt;
}
