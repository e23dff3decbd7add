#pragma once

#include <optional>

// The sample rate that a result at `kbps` must be resampled to, for an input at
// `inputSampleRate` Hz with `channels` channels: the rate LAME itself picks for that bit rate,
// when the bit rate cannot be written at the input's own rate and LAME's rate is lower.
// Nothing when the input's rate serves, and for a bit rate that LAME rounds to a neighbour
// at the input's rate (144 kbps becomes 128 kbps at 32 to 48 kHz, as LAME does by itself).
std::optional<int> LowBitrateSampleRate(int kbps, int inputSampleRate, int channels);
