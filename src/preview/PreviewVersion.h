// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "preview/FrameStore.h"
#include "preview/PreviewSegment.h"

#include <QList>
#include <QObject>
#include <QStringList>

#include <memory>

// One version of a song (the original, or changed by `effects`) from a given frame on, made
// piece by piece so that a few seconds beyond what is played are always ready.
class PreviewVersion : public QObject {
    Q_OBJECT

public:
    PreviewVersion(const PreviewSong& song, const QStringList& effects, qint64 start, QObject* parent = nullptr);

    // Enough ahead that switching never waits.
    static constexpr double AheadSeconds = 4;

    // Makes the next piece when fewer than a few seconds are ready beyond `played`.
    void KeepAhead(qint64 played);

    const QStringList& Effects() const { return effects_; }
    qint64 Start() const { return start_; }
    qint64 End() const { return frames_->End(); }
    // The song ends at End().
    bool Ended() const { return ended_; }
    // The frames made so far, which another thread may read.
    const std::shared_ptr<FrameStore>& Frames() const { return frames_; }

signals:
    void Grew();
    void Failed(const QString& reason);

private:
    void PieceDone(const QList<float>& samples);

    PreviewSong song_;
    QStringList effects_;
    qint64 start_;
    std::shared_ptr<FrameStore> frames_;
    qint64 asked_ = 0;  // frames of the piece being made
    bool ended_ = false;
    std::unique_ptr<PreviewSegment> piece_;
};
