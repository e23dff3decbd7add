// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/PreviewCommand.h"

#include "cli/InterruptSignal.h"
#include "preview/AudioOutput.h"
#include "preview/Preview.h"

#include <QEventLoop>
#include <QFileInfo>

namespace {
// Passed to Play as the length to play and printed by PreviewLine, so what is said matches what
// plays; QString::number prints it as "10".
constexpr double PreviewSeconds = 10;
constexpr int ExitPlayed = 0;
constexpr int ExitFailed = 1;
// An interrupted run exits with 128 plus what Caught() returns, so a caught value of 2 gives
// status 130.
constexpr int ExitSignalBase = 128;

// Only a positive amount gets a sign added: 3 gives "+3 dB", 0 gives "0 dB", and -4 gives "-4 dB"
// from QString::number's own minus.
QString Amount(int decibels)
{
    return (decibels > 0 ? QStringLiteral("+") : QString()) + QString::number(decibels) + QStringLiteral(" dB");
}
}  // namespace

// Names only the first path, so choices.paths must not be empty. For example, previewAt 12.5, bass
// 3, treble -2 and previewOriginal false give: Playing 10 seconds of "song.flac" from 12.5 s: bass
// +3 dB, treble -2 dB, as loud as the original.
QString PreviewLine(const CliChoices& choices)
{
    const QString amounts =
        QStringLiteral("bass %1, treble %2").arg(Amount(choices.bass), Amount(choices.treble));
    return QStringLiteral("Playing %1 seconds of \"%2\" from %3 s: %4\n")
        .arg(QString::number(PreviewSeconds), choices.paths.constFirst(), QString::number(choices.previewAt, 'f', 1),
             choices.previewOriginal ? QStringLiteral("the original, as loud as %1").arg(amounts)
                                     : amounts + QStringLiteral(", as loud as the original"));
}

int PlayPreview(const CliChoices& choices, const InterruptSignal& interrupt, void (*say)(const QString&),
                void (*complain)(const QString&))
{
    const QString& path = choices.paths.constFirst();
    // The output device is checked before the file, so without one the missing-output message wins
    // even for a missing file.
    const std::optional<QAudioDevice> output = DefaultAudioOutput();
    if (!output) {
        complain(NoAudioOutputMessage);
        return ExitFailed;
    }
    if (!QFileInfo(path).isFile()) {
        complain(QStringLiteral("\"%1\": no such file").arg(path));
        return ExitFailed;
    }
    Preview preview;
    preview.SetOriginal(choices.previewOriginal);
    QEventLoop loop;
    QString failure;
    // With the loop as context, the lambda is disconnected when the loop is destroyed; the reason
    // is kept so it can be reported after exec returns.
    QObject::connect(&preview, &Preview::Stopped, &loop, [&](const QString& reason) {
        failure = reason;
        loop.quit();
    });
    // An interrupt only quits the loop and leaves failure empty, so the status check below can
    // tell it from a stop.
    QObject::connect(&interrupt, &InterruptSignal::Interrupted, &loop, &QEventLoop::quit);
    // An empty reason means playing began; on a non-empty one nothing has been said yet and the
    // loop never runs.
    if (const QString reason =
            preview.Play(*output, path, choices.previewAt, choices.bass, choices.treble, PreviewSeconds);
        !reason.isEmpty()) {
        complain(QStringLiteral("\"%1\" cannot be played: %2").arg(path, reason));
        return ExitFailed;
    }
    say(PreviewLine(choices));
    loop.exec();
    // Called whichever way the loop ended, since after an interrupt the preview is still playing.
    preview.Stop();
    // Checked before failure, so an interrupt decides the status even when Stopped also arrived.
    if (interrupt.Caught())
        return ExitSignalBase + interrupt.Caught();
    if (!failure.isEmpty()) {
        complain(QStringLiteral("\"%1\" stopped playing: %2").arg(path, failure));
        return ExitFailed;
    }
    return ExitPlayed;
}
