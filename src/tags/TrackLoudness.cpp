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
constexpr double ReferenceLufs = -18;
constexpr qint64 FramesPerRead = 65536;

struct StateDeleter {
    void operator()(ebur128_state* state) const { ebur128_destroy(&state); }
};
}  // namespace

std::optional<TrackLoudness> MeasureFloatSamples(const QString& path, int channels, int sampleRate)
{
    QFile file(path);
    if (channels <= 0 || sampleRate <= 0 || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const std::unique_ptr<ebur128_state, StateDeleter> state(
        ebur128_init(static_cast<unsigned>(channels), static_cast<unsigned long>(sampleRate),
                     EBUR128_MODE_I | EBUR128_MODE_SAMPLE_PEAK));
    if (!state)
        return std::nullopt;
    std::vector<float> samples(static_cast<size_t>(FramesPerRead * channels));
    const qint64 frameBytes = qint64(sizeof(float)) * channels;
    for (;;) {
        const qint64 read = file.read(reinterpret_cast<char*>(samples.data()), FramesPerRead * frameBytes);
        if (read < 0)
            return std::nullopt;
        if (read < frameBytes)
            break;
        if (ebur128_add_frames_float(state.get(), samples.data(), static_cast<size_t>(read / frameBytes))
            != EBUR128_SUCCESS)
            return std::nullopt;
    }
    double loudness = 0;
    if (ebur128_loudness_global(state.get(), &loudness) != EBUR128_SUCCESS || !std::isfinite(loudness))
        return std::nullopt;
    double peak = 0;
    for (int channel = 0; channel < channels; ++channel) {
        double channelPeak = 0;
        if (ebur128_sample_peak(state.get(), static_cast<unsigned>(channel), &channelPeak) != EBUR128_SUCCESS)
            return std::nullopt;
        peak = std::max(peak, channelPeak);
    }
    return TrackLoudness{ReferenceLufs - loudness, peak};
}
