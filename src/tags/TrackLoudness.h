// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

// A track's loudness as the loudness tags give it: the gain that brings it to -18 LUFS (EBU R128
// integrated loudness) and its sample peak as a fraction of full scale.
struct TrackLoudness {
    double gainDb = 0;
    double peak = 0;
};

// Measures the raw 32-bit float samples in `path`, `channels` interleaved at `sampleRate` Hz.
// Nothing when the file cannot be read or holds too little audio to measure.
std::optional<TrackLoudness> MeasureFloatSamples(const QString& path, int channels, int sampleRate);
