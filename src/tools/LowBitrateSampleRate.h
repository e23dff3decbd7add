// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

// The sample rate that a result at `kbps` must be resampled to, for an input at
// `inputSampleRate` Hz with `channels` channels: the rate LAME itself picks for that bit rate,
// when the bit rate cannot be written at the input's own rate and LAME's rate is lower.
// 144 kbps, which only the half rates carry, takes half the input's rate (22.05 kHz for
// 44.1 kHz). Nothing when the input's own rate serves.
std::optional<int> LowBitrateSampleRate(int kbps, int inputSampleRate, int channels);
