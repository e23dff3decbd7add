// SPDX-License-Identifier: GPL-3.0-or-later
#include "frontend/ClosingMessage.h"

#include "frontend/FileInFolder.h"
#include "frontend/PlainReason.h"

#include <QStringList>

namespace {
// `ShowClosingMessage` compares the summary with this text to choose between a plain box and a
// report.
const QString Done = QStringLiteral("Done.");

// An empty kind gives the empty text, so that `ClosingDetails` leaves out its heading too.
QString Section(const QString& heading, const QList<BatchOutcome::Entry>& entries)
{
    if (entries.isEmpty())
        return {};
    QString text = heading;
    for (const BatchOutcome::Entry& entry : entries)
        text += u'\n' + FileInFolder(entry.inputPath) + QStringLiteral(": ") + PlainReason(entry.reason);
    return text;
}
}  // namespace

QString ClosingSummary(const BatchResult& result)
{
    const BatchOutcome& outcome = result.outcome;
    const int converted = outcome.ConvertedCount();
    const int withProblem = outcome.WithProblemCount();
    const int skipped = outcome.SkippedCount();
    // "Done." only when nothing was stopped, failed, had a problem or was skipped, and every file
    // of the batch converted.
    if (!result.stopped && outcome.FailedCount() == 0 && withProblem == 0 && skipped == 0
        && converted == result.fileCount)
        return Done;
    // For example, 5 files with 3 converted, 1 of them with a problem, and 2 skipped read "3 of 5
    // files were converted, 1 of them with a problem; 2 were converted already."
    QString summary = QStringLiteral("%1 of %2 %3 converted")
                          .arg(converted)
                          .arg(result.fileCount)
                          .arg(result.fileCount == 1 ? QStringLiteral("file was") : QStringLiteral("files were"));
    if (withProblem > 0)
        summary += QStringLiteral(", %1 of them with a problem").arg(withProblem);
    if (skipped > 0)
        summary += QStringLiteral("; %1 %2 converted already").arg(skipped).arg(skipped == 1 ? QStringLiteral("was")
                                                                                            : QStringLiteral("were"));
    summary += u'.';
    // The stop notice is put in front after the counts are complete, so the counts read the same
    // whether or not the batch was stopped.
    if (result.stopped)
        summary = QStringLiteral("Converting was stopped. ") + summary;
    return summary;
}

QString ClosingDetails(const BatchOutcome& outcome)
{
    QStringList sections;
    for (const QString& section :
         {Section(QStringLiteral("These files could not be converted:"), outcome.Failures()),
          Section(QStringLiteral("These files were converted, with a problem:"), outcome.Warnings()),
          Section(QStringLiteral("These files were not converted again:"), outcome.Skipped())})
        if (!section.isEmpty())
            sections.append(section);
    // Sections are always in this order: failures, then problems, then skipped files, with a blank
    // line between them.
    return sections.join(QStringLiteral("\n\n"));
}

QString ShowClosingMessage(Dialogs& dialogs, const QString& title, const BatchResult& result,
                           const QStringList& actions)
{
    const QString summary = ClosingSummary(result);
    const BatchOutcome& outcome = result.outcome;
    // Skipped files alone do not raise the warning icon.
    const Dialogs::Icon icon =
        summary != Done && (result.stopped || outcome.FailedCount() > 0 || outcome.WithProblemCount() > 0)
            ? Dialogs::Icon::Warning
            : Dialogs::Icon::None;
    // No details are built for "Done.", since every list would be empty.
    const QString details = summary == Done ? QString() : ClosingDetails(outcome);
    if (!actions.isEmpty()) {
        const int chosen = dialogs.ShowReportWithActions(title, summary, details, icon, actions);
        // -1 means the user pressed OK, which maps to the empty text.
        return chosen >= 0 ? actions.at(chosen) : QString();
    }
    if (summary == Done)
        dialogs.ShowMessage(title, summary, Dialogs::Icon::None);
    else
        dialogs.ShowReport(title, summary, details, icon);
    return {};
}

QString IgnoredRecordLineText(const QString& line)
{
    return QStringLiteral("%1 is damaged or was not written by Brevanto; it was ignored").arg(line);
}
