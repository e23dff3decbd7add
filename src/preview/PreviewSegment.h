// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tools/ChildPipeline.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

// The song a preview plays and the tools that make its pieces.
struct PreviewSong {
    QString path;
    QString sox;
    QString decoder;
    int sampleRate = 0;
    int channels = 0;
};

// One piece of one version of a song, made as a conversion makes it: the decoder from the
// piece's first sample into sox with the version's effects, 32-bit floats out, nothing encoded.
// Both run fenced and write no file.
class PreviewSegment : public QObject {
    Q_OBJECT

public:
    PreviewSegment(const PreviewSong& song, const QStringList& effects, qint64 start, qint64 frames,
                   QObject* parent = nullptr);

    // Starts the children; false, with the reason in Failure(), when they could not start.
    bool Start();
    const QString& Failure() const { return failure_; }

signals:
    // The samples from the piece's first frame on, channels interleaved; fewer frames than asked
    // for when the song ends in the piece.
    void Done(const QList<float>& samples);
    void Failed(const QString& reason);

private:
    void ChildrenEnded();

    PreviewSong song_;
    QStringList effects_;
    qint64 start_;
    qint64 frames_;
    // Decoded before the piece and left out, so that neither the decoder nor the filters start
    // cold at its first sample.
    qint64 preroll_;
    ChildPipeline pipeline_;
    QByteArray output_;
    QString failure_;
};
