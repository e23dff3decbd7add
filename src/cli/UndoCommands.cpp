// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/UndoCommands.h"

#include "cli/ConsoleProgress.h"
#include "batch/BatchHistory.h"
#include "batch/BatchJob.h"
#include "batch/BatchUndo.h"
#include "frontend/ClosingMessage.h"
#include "platform/NativeNames.h"

namespace {
// The text is encoded as native-name bytes and flushed at once, so lines on out and err appear in
// the order they are said.
void Say(std::FILE* stream, const QString& text)
{
    std::fputs(EncodeNativeName(text).constData(), stream);
    std::fflush(stream);
}

QString Signed(int decibels)
{
    // Zero and negative amounts get no added sign: 3 gives "+3" and 0 gives "0".
    return (decibels > 0 ? QStringLiteral("+") : QString()) + QString::number(decibels);
}

QString SettingsOf(const KeptBatch& batch)
{
    // A batch that undid another is described by that batch's id instead of its sound settings.
    if (!batch.undoes.isEmpty())
        return QStringLiteral("undo of %1").arg(batch.undoes);
    // With bass 3 and treble 0 this reads "bass +3 dB, treble 0 dB, " followed by the bitrate text
    // as kept.
    return QStringLiteral("bass %1 dB, treble %2 dB, %3").arg(Signed(batch.bass), Signed(batch.treble), batch.bitrate);
}

void TellIgnored(const QStringList& lines, std::FILE* err)
{
    for (const QString& line : lines)
        Say(err, QStringLiteral("brevanto-cli: %1\n").arg(IgnoredRecordLineText(line)));
}
}  // namespace

int ListBatches(const QString& folder, std::FILE* out, std::FILE* err)
{
    QStringList ignored;
    // Ignored lines are told on err before any batch is listed, and batches are printed in the
    // order Batches returns them.
    const QList<KeptBatch> batches = BatchHistory(folder).Batches(&ignored);
    TellIgnored(ignored, err);
    for (const KeptBatch& batch : batches) {
        // Example: "<id>  2024-05-01 14:03:22  bass +3 dB, treble 0 dB, <bitrate>  1 file", with
        // "files" for any other count.
        QString line = QStringLiteral("%1  %2  %3  %4 %5")
                           .arg(batch.id, batch.started.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), SettingsOf(batch))
                           .arg(batch.files.size())
                           .arg(batch.files.size() == 1 ? QStringLiteral("file") : QStringLiteral("files"));
        // An undone batch is marked only as undone, even if it had also been interrupted.
        if (!batch.undoneBy.isEmpty())
            line += QStringLiteral("  (undone)");
        else if (!batch.finished)
            line += QStringLiteral("  (interrupted)");
        Say(out, line + u'\n');
    }
    // Ignored record lines do not change the exit status.
    return 0;
}

int Undo(const QString& folder, const QString& id, std::FILE* out, std::FILE* err)
{
    const UndoOutcome outcome = UndoBatch(folder, id);
    TellIgnored(outcome.ignoredRecordLines, err);
    if (!outcome.refusal.isEmpty()) {
        Say(err, QStringLiteral("brevanto-cli: %1\n").arg(outcome.refusal));
        // On a refusal, nothing is said about files and no summary is printed.
        return 2;
    }
    for (const UndoneFile& file : outcome.files)
        if (!file.restored)
            Say(err, OutcomeLine(QStringLiteral("Left as it is"), file.path, file.reason));
    QString summary = QStringLiteral("Undone: %1 of %2 files of batch %3")
                          .arg(outcome.RestoredCount())
                          .arg(outcome.files.size())
                          .arg(outcome.batchId);
    // The hint to take the undo back is added only when the outcome carries an undo id.
    if (!outcome.undoId.isEmpty())
        summary += QStringLiteral("; the results are in the Trash, and --undo %1 takes this back").arg(outcome.undoId);
    Say(out, summary + QStringLiteral(".\n"));
    // For example, 3 restored of 4 files gives 1; all 4 restored gives 0.
    return outcome.RestoredCount() == outcome.files.size() ? 0 : 1;
}
