// SPDX-License-Identifier: GPL-3.0-or-later
#include "preview/LevelMatch.h"

#include "tags/TrackLoudness.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {
std::optional<TrackLoudness> Measure(const float* samples, qint64 frames, int channels, int sampleRate)
{
    LoudnessMeter meter(channels, sampleRate);
    return meter.Add(samples, frames) ? meter.Result() : std::nullopt;
}

double Factor(double db)
{
    // From decibels to an amplitude factor: -6 dB gives about 0.501, and 0 dB gives 1.
    return std::pow(10.0, db / 20);
}

// Down so that the peak stays within full scale.
double UnderFullScale(double peak)
{
    // A peak of 2 gives 0.5. A peak at or below full scale keeps the factor at 1.
    return peak > 1 ? 1 / peak : 1;
}
}  // namespace

LevelGains MatchedLevels(const float* before, const float* after, qint64 frames, int channels, int sampleRate,
                         bool matchLevels)
{
    const std::optional<TrackLoudness> original = Measure(before, frames, channels, sampleRate);
    const std::optional<TrackLoudness> changed = Measure(after, frames, channels, sampleRate);
    // If either passage cannot be measured, both play at the default factor of 1.
    if (!original || !changed)
        return {};
    if (!matchLevels)
        return {UnderFullScale(original->peak), UnderFullScale(changed->peak)};
    // The gain that brings each to the reference loudness: the louder needs the smaller.
    const double quieter = std::max(original->gainDb, changed->gainDb);
    // If the original needs +3 dB and the change +7 dB, the change is the louder one and `quieter`
    // is 7: before gets Factor(-4), about 0.63, and after gets Factor(0), which is 1.
    LevelGains gains{Factor(original->gainDb - quieter), Factor(changed->gainDb - quieter)};
    // One common factor, the smaller of the two, lowers both together, so the louder peak fits
    // under full scale and the match between them holds.
    const double room = std::min(UnderFullScale(original->peak * gains.before), UnderFullScale(changed->peak * gains.after));
    gains.before *= room;
    gains.after *= room;
    return gains;
}
