// SPDX-License-Identifier: GPL-3.0-or-later
#include "preview/PreviewVersion.h"

namespace {
constexpr double PieceSeconds = 1;
// The first piece is shorter, so that a new change is heard soon.
constexpr double FirstPieceSeconds = 0.25;
}  // namespace

PreviewVersion::PreviewVersion(const PreviewSong& song, const QStringList& effects, qint64 start, QObject* parent)
    : QObject(parent), song_(song), effects_(effects), start_(start),
      frames_(std::make_shared<FrameStore>(song.channels, start))
{
}

void PreviewVersion::KeepAhead(qint64 played)
{
    // Only one piece is made at a time. Nothing is made after the song's end, or while
    // AheadSeconds are already ready beyond `played`. At 44100 Hz that is 176400 frames: with
    // End() at 200000 and 30000 played, 170000 are ready, so a piece is made.
    if (piece_ || ended_ || End() - played >= qint64(AheadSeconds * song_.sampleRate))
        return;
    // A version's first piece starts at its own start; 0.25 s is 11025 frames at 44100 Hz.
    asked_ = qint64((End() == start_ ? FirstPieceSeconds : PieceSeconds) * song_.sampleRate);
    piece_ = std::make_unique<PreviewSegment>(song_, effects_, End(), asked_);
    connect(piece_.get(), &PreviewSegment::Done, this, &PreviewVersion::PieceDone);
    connect(piece_.get(), &PreviewSegment::Failed, this, [this](const QString& reason) {
        // The piece is the one emitting, so it is deleted only after its signal returns.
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
    frames_->Append(samples);
    // A piece that brings back fewer frames than asked ran into the song's end.
    ended_ = samples.size() / song_.channels < asked_;
    // The piece goes once its signal has been handled.
    piece_.release()->deleteLater();
    emit Grew();
}
