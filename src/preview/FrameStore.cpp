// SPDX-License-Identifier: GPL-3.0-or-later
#include "preview/FrameStore.h"

#include <QMutexLocker>

#include <algorithm>

void FrameStore::Append(const QList<float>& samples)
{
    const QMutexLocker lock(&mutex_);
    samples_ += samples;
}

void FrameStore::DropBefore(qint64 frame)
{
    const QMutexLocker lock(&mutex_);
    // The frames to forget, capped at those stored. With first_ 100, 2 channels and 400 samples
    // (200 frames), dropping before 500 gives min(500, 300) - 100 = 200. A frame before first_
    // gives a negative count, which the test below rejects.
    const qint64 frames = std::min(frame, first_ + samples_.size() / channels_) - first_;
    // Now and then, not at every frame played: each drop moves what stays.
    if (frames * channels_ >= std::max<qint64>(samples_.size() / 2, 1)) {
        // With 400 samples, the drop waits until at least 200 of them can go.
        samples_.remove(0, frames * channels_);
        first_ += frames;
    }
}

qint64 FrameStore::First() const
{
    const QMutexLocker lock(&mutex_);
    return first_;
}

qint64 FrameStore::End() const
{
    const QMutexLocker lock(&mutex_);
    // Counts whole frames only: with 2 channels, 5 samples put End 2 frames past First.
    return first_ + samples_.size() / channels_;
}

qint64 FrameStore::Read(qint64 frame, qint64 frames, double gain, float* out) const
{
    const QMutexLocker lock(&mutex_);
    if (frame < first_)
        return 0;
    // Capped at the frames stored from `frame` on, and at zero when `frame` lies past End. With
    // frames 100 to 300 ready, a read of 50 frames from 280 copies 20.
    const qint64 count = std::max<qint64>(0, std::min(frames, first_ + samples_.size() / channels_ - frame));
    const float* from = samples_.constData() + (frame - first_) * channels_;
    std::transform(from, from + count * channels_, out, [gain](float sample) { return float(sample * gain); });
    return count;
}

QList<float> FrameStore::Samples(qint64 frame, qint64 frames) const
{
    const QMutexLocker lock(&mutex_);
    if (frame < first_)
        return {};
    const qint64 offset = (frame - first_) * channels_;
    // An offset past the end gives an empty list, and a short tail gives fewer samples.
    return samples_.mid(offset, std::min(frames * channels_, samples_.size() - offset));
}
