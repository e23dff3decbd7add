// SPDX-License-Identifier: GPL-3.0-or-later
#include "frontend/ClosingMessage.h"
#include "frontend/FileInFolder.h"

#include <QRegularExpression>
#include <QStringList>

#include <utility>

namespace {
const QString Done = QStringLiteral("Done.");

// A reason as a user reads it, and sox's own line when the reason was one.
struct PlainReason {
    QString words;
    QString toolLine;
};

// sox names the cause in the system's words at the end of its line, or says that it could not
// read the input as audio; either is put in plain words, with sox's line kept beneath. The
// program's own reasons are plain already.
PlainReason InPlainWords(const QString& reason)
{
    static const QList<std::pair<QString, QString>> causes{
        {QStringLiteral("No such file or directory"), QStringLiteral("no such file")},
        {QStringLiteral("No space left on device"), QStringLiteral("the disk is full")},
        {QStringLiteral("Disk quota exceeded"), QStringLiteral("your disk quota is used up")},
        {QStringLiteral("File too large"), QStringLiteral("the file is larger than this system allows")},
        {QStringLiteral("Read-only file system"), QStringLiteral("the disk is read-only")},
        {QStringLiteral("Permission denied"), QStringLiteral("you have no permission for it or its folder")},
        {QStringLiteral("Operation not permitted"), QStringLiteral("you have no permission for it or its folder")},
        {QStringLiteral("Input/output error"), QStringLiteral("the disk could not be read or written")},
        {QStringLiteral("Is a directory"), QStringLiteral("it is a folder")},
    };
    // sox's lines start with the name of its part that failed ("formats: ", "sox: ").
    static const QRegularExpression soxLine(QStringLiteral("^\\w[\\w-]*: "));
    if (!soxLine.match(reason).hasMatch())
        return {reason, {}};
    for (const auto& [cause, words] : causes)
        if (reason.endsWith(cause))
            return {words, reason};
    if (reason.contains(QStringLiteral("can't open input file")) || reason.contains(QStringLiteral("no handler for")))
        return {QStringLiteral("not MP3 audio that sox can read"), reason};
    return {QStringLiteral("sox could not convert it"), reason};
}

QString Section(const QString& heading, const QList<BatchOutcome::Entry>& entries)
{
    if (entries.isEmpty())
        return {};
    QString text = heading;
    for (const BatchOutcome::Entry& entry : entries) {
        const PlainReason reason = InPlainWords(entry.reason);
        text += u'\n' + FileInFolder(entry.inputPath) + QStringLiteral(": ") + reason.words;
        if (!reason.toolLine.isEmpty())
            text += QStringLiteral("\n    sox said: ") + reason.toolLine;
    }
    return text;
}
}  // namespace

QString ClosingSummary(const BatchResult& result)
{
    const BatchOutcome& outcome = result.outcome;
    const int converted = outcome.ConvertedCount();
    const int withProblem = outcome.WithProblemCount();
    const int skipped = outcome.SkippedCount();
    if (!result.stopped && outcome.FailedCount() == 0 && withProblem == 0 && skipped == 0
        && converted == result.fileCount)
        return Done;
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
    return sections.join(QStringLiteral("\n\n"));
}

bool ShowClosingMessage(Dialogs& dialogs, const QString& title, const BatchResult& result, const QString& action)
{
    const QString summary = ClosingSummary(result);
    const BatchOutcome& outcome = result.outcome;
    const Dialogs::Icon icon =
        summary != Done && (result.stopped || outcome.FailedCount() > 0 || outcome.WithProblemCount() > 0)
            ? Dialogs::Icon::Warning
            : Dialogs::Icon::None;
    const QString details = summary == Done ? QString() : ClosingDetails(outcome);
    if (!action.isEmpty())
        return dialogs.ShowReportWithAction(title, summary, details, icon, action);
    if (summary == Done)
        dialogs.ShowMessage(title, summary, Dialogs::Icon::None);
    else
        dialogs.ShowReport(title, summary, details, icon);
    return false;
}

QString IgnoredRecordLineText(const QString& line)
{
    return QStringLiteral("%1 is damaged or was not written by Brevanto; it was ignored").arg(line);
}
