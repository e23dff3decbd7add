// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QMutex>

// The frames of one version ready to play, filled by the preview and read by the thread that
// hands them to the audio output: 32-bit floats, channels interleaved.
class FrameStore {
public:
    FrameStore(int channels, qint64 first) : channels_(channels), first_(first) {}

    void Append(const QList<float>& samples);
    // Forgets the frames before `frame`.
    void DropBefore(qint64 frame);
    // The frames ready lie from First() up to End().
    qint64 First() const;
    qint64 End() const;
    // Copies at most `frames` frames from `frame` on into `out`, each sample times `gain`;
    // returns how many it copied.
    qint64 Read(qint64 frame, qint64 frames, double gain, float* out) const;
    // The samples of `frames` frames from `frame`, fewer where they are not ready.
    QList<float> Samples(qint64 frame, qint64 frames) const;

private:
    mutable QMutex mutex_;
    const int channels_;
    qint64 first_;
    QList<float> samples_;
};
