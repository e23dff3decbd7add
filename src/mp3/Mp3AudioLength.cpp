// SPDX-License-Identifier: GPL-3.0-or-later
#include "mp3/Mp3AudioLength.h"

#include "mp3/LameInfoFrame.h"
#include "mp3/Mp3Frames.h"

#include <cmath>

namespace {

// Seconds, for the codec delay, the end padding and the last frame: up to 0.28 s at 8 kHz.
constexpr double LengthTolerance = 0.3;
constexpr double RelativeLengthTolerance = 0.005;

// MPEG-1 layer I at 448 kbps, the most bytes any MPEG audio takes for a second.
constexpr double MostBytesPerSecond = 448000 / 8;
// A song may hold a little more than its frames: tags, padding, a damaged stretch.
constexpr double SongShareOfBytes = 0.5;

}  // namespace

std::optional<double> Mp3AudioSeconds(const QString& path)
{
    const QByteArray bytes = Mp3FileBytes(path);
    QList<Mp3FramePosition> frames = Mp3Frames(bytes);
    std::optional<InfoFrameTiming> timing;
    if (!frames.isEmpty() && IsInfoFrame(bytes, frames.first())) {
        timing = ReadInfoFrameTiming(bytes, frames.first());
        frames.removeFirst();
    }
    if (frames.isEmpty())
        return std::nullopt;
    double seconds = 0;
    for (const Mp3FramePosition& frame : frames)
        seconds += double(frame.header.samples) / frame.header.sampleRate;
    if (timing && timing->frames == frames.size())
        seconds -= double(timing->delay + timing->padding) / frames.first().header.sampleRate;
    return seconds;
}

bool FarTooShortForItsSize(const QString& path, double seconds)
{
    const QByteArray bytes = Mp3FileBytes(path);
    return !StartsAsOtherAudio(bytes) && seconds < SongShareOfBytes * double(bytes.size()) / MostBytesPerSecond;
}

bool LengthsMatch(double resultSeconds, double inputSeconds)
{
    return std::abs(resultSeconds - inputSeconds) <= LengthTolerance + RelativeLengthTolerance * inputSeconds;
}
