// SPDX-License-Identifier: GPL-3.0-or-later
#include "preview/PreviewSegment.h"

#include "tools/Mp3Decoder.h"
#include "tools/SoxCommandLine.h"

#include <algorithm>
#include <cstring>

namespace {
// The shelves settle within milliseconds; the decoder's own seek makes up its bit reservoir.
constexpr double PrerollSeconds = 0.05;
}  // namespace

// The preroll is at most PrerollSeconds of frames and never more than `start`, so decoding never
// begins before the song's first frame. At 44100 Hz it is 2205 frames, but a piece starting at
// frame 1000 gets a preroll of only 1000.
PreviewSegment::PreviewSegment(const PreviewSong& song, const QStringList& effects, qint64 start, qint64 frames,
                               QObject* parent)
    : QObject(parent), song_(song), effects_(effects), start_(start), frames_(frames),
      preroll_(std::min(start, qint64(PrerollSeconds * song.sampleRate)))
{
    // Sox's output is gathered as it arrives; ChildrenEnded adds whatever is still left once both
    // children have ended.
    connect(&pipeline_.Sox(), &ChildProcess::OutputReady, this, [this] { output_ += pipeline_.Sox().Output(); });
    connect(&pipeline_, &ChildPipeline::Finished, this, &PreviewSegment::ChildrenEnded);
}

bool PreviewSegment::Start()
{
    // The decoder begins preroll_ frames early and decodes that many more, so the piece is still
    // `frames_` long once the preroll is dropped.
    const ChildCommand decoder{song_.decoder,
                               Mp3DecoderArguments(song_.path, song_.sampleRate, song_.channels, start_ - preroll_,
                                                   frames_ + preroll_),
                               {},
                               {},
                               ChildFence::NoFileSizeLimit,
                               {song_.path}};
    const ChildCommand sox{.program = song_.sox,
                           .arguments = PreviewSoxArguments(song_.sampleRate, song_.channels, DecodedScale, effects_),
                           .onlyMp3 = true};
    pipeline_.Sox().KeepOutput();
    // A failed start is not emitted; the reason is kept for Failure(), and the caller reads it
    // after the false return.
    if (pipeline_.Start(PreparedChild(sox), PreparedChild(decoder)) != 0) {
        failure_ = QStringLiteral("the decoder or sox could not be started");
        return false;
    }
    return true;
}

void PreviewSegment::ChildrenEnded()
{
    output_ += pipeline_.Sox().Output();
    ChildProcess& decoder = *pipeline_.Decoder();
    // The decoder is checked before sox, so its reason is the one reported when both fail.
    if (decoder.Result() != 0) {
        const QString reason = DecoderFailure(decoder.ErrorOutput());
        emit Failed(reason.isEmpty() ? QStringLiteral("the decoder failed") : reason);
        return;
    }
    if (pipeline_.Sox().Result() != 0) {
        emit Failed(QStringLiteral("sox failed: %1").arg(QString::fromUtf8(pipeline_.Sox().ErrorOutput()).trimmed()));
        return;
    }
    // `skipped` counts samples, not frames. A stereo preroll of 2205 frames drops 4410 floats
    // (17640 bytes).
    const qint64 skipped = preroll_ * song_.channels;
    // Output no longer than the preroll gives an empty list rather than a negative count.
    const qint64 count = std::max<qint64>(0, output_.size() / qint64(sizeof(float)) - skipped);
    QList<float> samples(count);
    std::memcpy(samples.data(), output_.constData() + skipped * qint64(sizeof(float)), size_t(count) * sizeof(float));
    emit Done(samples);
}
