// SPDX-License-Identifier: GPL-3.0-or-later
#include "preview/PreviewVersion.h"

namespace {
// Short pieces, so that a change is heard soon; enough ahead that switching never waits.
constexpr double PieceSeconds = 1;
constexpr double AheadSeconds = 4;
}  // namespace

PreviewVersion::PreviewVersion(const PreviewSong& song, const QStringList& effects, qint64 start, QObject* parent)
    : QObject(parent), song_(song), effects_(effects), start_(start),
      frames_(std::make_shared<FrameStore>(song.channels, start))
{
}

void PreviewVersion::KeepAhead(qint64 played)
{
    if (piece_ || ended_ || End() - played >= qint64(AheadSeconds * song_.sampleRate))
        return;
    piece_ = std::make_unique<PreviewSegment>(song_, effects_, End(), qint64(PieceSeconds * song_.sampleRate));
    connect(piece_.get(), &PreviewSegment::Done, this, &PreviewVersion::PieceDone);
    connect(piece_.get(), &PreviewSegment::Failed, this, [this](const QString& reason) {
        piece_.release()->deleteLater();
        emit Failed(reason);
    });
    if (!piece_->Start()) {
        const QString reason = piece_->Failure();
        piece_.reset();
        emit Failed(reason);
    }
}

void PreviewVersion::PieceDone(const QList<float>& samples)
{
    const qint64 asked = qint64(PieceSeconds * song_.sampleRate);
    frames_->Append(samples);
    ended_ = samples.size() / song_.channels < asked;
    // The piece goes once its signal has been handled.
    piece_.release()->deleteLater();
    emit Grew();
}
