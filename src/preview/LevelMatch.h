// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

// The factors the two versions of a passage are played at.
struct LevelGains {
    double before = 1;
    double after = 1;
};

// For the same `frames` of the original (`before`) and the changed (`after`) samples, `channels`
// interleaved at `sampleRate`: with `matchLevels`, both at the loudness of the quieter (EBU R128
// integrated loudness), since a louder version always sounds better; and neither above full
// scale, as a conversion lowers a change that would clip (matched, both go down together, so
// they stay matched).
LevelGains MatchedLevels(const float* before, const float* after, qint64 frames, int channels, int sampleRate,
                         bool matchLevels);
