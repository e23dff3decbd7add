// SPDX-License-Identifier: GPL-3.0-or-later
#include "tags/TrackLoudness.h"

#include "platform/PathUtils.h"

#include <QFile>

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {
// The gain brings the measured loudness to this level: a track measured at -23 LUFS gets a gain of
// -18 - (-23) = +5 dB.
constexpr double ReferenceLufs = -18;
// Each read asks for this many frames, so the buffer holds FramesPerRead × channels floats: 131072
// floats for stereo.
constexpr qint64 FramesPerRead = 65536;
}  // namespace

struct LoudnessMeter::State {
    ~State() { ebur128_destroy(&meter); }
    ebur128_state* meter;
};

LoudnessMeter::LoudnessMeter(int channels, int sampleRate) : channels_(channels)
{
    // With no channels or no rate, state_ stays empty, so every Add returns false and Result gives
    // nothing.
    if (channels <= 0 || sampleRate <= 0)
        return;
    if (ebur128_state* meter = ebur128_init(static_cast<unsigned>(channels), static_cast<unsigned long>(sampleRate),
                                            EBUR128_MODE_I | EBUR128_MODE_SAMPLE_PEAK))
        state_.reset(new State{meter});
}

LoudnessMeter::~LoudnessMeter() = default;

bool LoudnessMeter::Add(const float* samples, qint64 frames)
{
    // An empty piece counts as measured without reaching the meter.
    return state_ && (frames == 0 || ebur128_add_frames_float(state_->meter, samples, static_cast<size_t>(frames)) == EBUR128_SUCCESS);
}

std::optional<TrackLoudness> LoudnessMeter::Result() const
{
    double loudness = 0;
    // A loudness that is not finite gives nothing rather than an endless gain.
    if (!state_ || ebur128_loudness_global(state_->meter, &loudness) != EBUR128_SUCCESS || !std::isfinite(loudness))
        return std::nullopt;
    double peak = 0;
    // The peak is the highest of all channels' sample peaks; one channel that cannot be read gives
    // nothing at all.
    for (int channel = 0; channel < channels_; ++channel) {
        double channelPeak = 0;
        if (ebur128_sample_peak(state_->meter, static_cast<unsigned>(channel), &channelPeak) != EBUR128_SUCCESS)
            return std::nullopt;
        peak = std::max(peak, channelPeak);
    }
    return TrackLoudness{ReferenceLufs - loudness, peak};
}

std::optional<TrackLoudness> MeasureFloatSamples(const QString& path, int channels, int sampleRate)
{
    QFile file(path);
    if (channels <= 0 || sampleRate <= 0 || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    LoudnessMeter meter(channels, sampleRate);
    std::vector<float> samples(static_cast<size_t>(FramesPerRead * channels));
    const qint64 frameBytes = qint64(sizeof(float)) * channels;
    for (;;) {
        // A failed read gives nothing, even after samples were added; a read of less than one
        // frame's bytes, such as 0 at the end, ends the loop.
        const qint64 read = file.read(reinterpret_cast<char*>(samples.data()), FramesPerRead * frameBytes);
        if (read < 0)
            return std::nullopt;
        if (read < frameBytes)
            break;
        if (!meter.Add(samples.data(), read / frameBytes))
            return std::nullopt;
    }
    return meter.Result();
}
