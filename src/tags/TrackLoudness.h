// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <memory>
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

// The same measure of samples handed over in pieces: 32-bit floats, `channels` interleaved at
// `sampleRate` Hz.
class LoudnessMeter {
public:
    LoudnessMeter(int channels, int sampleRate);
    ~LoudnessMeter();
    LoudnessMeter(const LoudnessMeter&) = delete;
    LoudnessMeter& operator=(const LoudnessMeter&) = delete;

    // False when the samples could not be measured.
    bool Add(const float* samples, qint64 frames);
    // Nothing when too little audio was added to measure.
    std::optional<TrackLoudness> Result() const;

private:
    struct State;
    std::unique_ptr<State> state_;
    int channels_;
};
