// SPDX-License-Identifier: GPL-3.0-or-later
#include "convert/BatchOutcome.h"

#include "platform/PathUtils.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <utility>

namespace {
// Cap on a reason's length, used by ShortReason. A 250-character reason keeps 197 characters: the
// first 65, then "...", then the last 132, for exactly 200.
constexpr int LongestReason = 200;
// ShowClosingMessage compares the summary with this text to choose a plain box and to leave out
// the details.
const QString Done = QStringLiteral("Done.");

// A reason as a user reads it, and sox's own line when the reason was one.
struct PlainReason {
    QString words;
    // Stays empty for the program's own reasons, so Section adds no "sox said" line under them.
    QString toolLine;
};

// sox names the cause in the system's words at the end of its line, or says that it could not
// read the input as audio; either is put in plain words, with sox's line kept beneath. The
// program's own reasons are plain already.
PlainReason InPlainWords(const QString& reason)
{
    // Matched against the end of the reason in this order, and the first match wins. Two system
    // causes share the same plain words.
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
    // A reason that does not open with a word and ": " is returned as it is, for example "sox
    // ended with exit code 2" from ShortReason.
    if (!soxLine.match(reason).hasMatch())
        return {reason, {}};
    // The system's cause is checked before the input-not-audio texts, so a missing input reads as
    // "no such file".
    for (const auto& [cause, words] : causes)
        if (reason.endsWith(cause))
            return {words, reason};
    if (reason.contains(QStringLiteral("can't open input file")) || reason.contains(QStringLiteral("no handler for")))
        return {QStringLiteral("not MP3 audio that sox can read"), reason};
    return {QStringLiteral("sox could not convert it"), reason};
}
}  // namespace

// A skipped file brings no warnings with it. For other outcomes the problems go in first, so a
// failed file can appear among the warnings as well as the failures.
void BatchOutcome::Add(int listIndex, const QString& inputPath, const FileOutcome& outcome)
{
    if (outcome.kind == FileOutcome::Kind::Skipped) {
        AddSkipped(listIndex, inputPath, outcome.reason);
        return;
    }
    for (const QString& problem : outcome.problems)
        AddWarning(listIndex, inputPath, problem);
    if (outcome.kind == FileOutcome::Kind::Failed)
        AddFailure(listIndex, inputPath, outcome.reason);
    else
        AddConverted(listIndex);
}

void BatchOutcome::AddConverted(int listIndex)
{
    // A set, so a list entry added twice is counted once.
    converted_.insert(listIndex);
}

void BatchOutcome::AddFailure(int listIndex, const QString& inputPath, const QString& reason)
{
    failures_.append({listIndex, inputPath, reason});
}

void BatchOutcome::AddWarning(int listIndex, const QString& inputPath, const QString& reason)
{
    warnings_.append({listIndex, inputPath, reason});
}

void BatchOutcome::AddSkipped(int listIndex, const QString& inputPath, const QString& reason)
{
    skipped_.append({listIndex, inputPath, reason});
}

QString BatchOutcome::Summary(int fileCount, bool stopped) const
{
    const int converted = int(converted_.size());
    // These count distinct list entries, not lines: one file with three problems counts 1.
    const int withProblem = FilesIn(warnings_);
    const int skipped = FilesIn(skipped_);
    // "Done." needs every file of the batch counted as converted. With 3 files and 2 outcomes
    // added, the count line is shown even without failures.
    if (!stopped && failures_.isEmpty() && withProblem == 0 && skipped == 0 && converted == fileCount)
        return Done;
    // For example, 2 of 3 converted with one file warned and none skipped gives "2 of 3 files were
    // converted, 1 of them with a problem."
    QString summary = QStringLiteral("%1 of %2 %3 converted")
                          .arg(converted)
                          .arg(fileCount)
                          .arg(fileCount == 1 ? QStringLiteral("file was") : QStringLiteral("files were"));
    if (withProblem > 0)
        summary += QStringLiteral(", %1 of them with a problem").arg(withProblem);
    if (skipped > 0)
        summary += QStringLiteral("; %1 %2 converted already").arg(skipped).arg(skipped == 1 ? QStringLiteral("was")
                                                                                            : QStringLiteral("were"));
    summary += u'.';
    // The stop notice goes in front once the period is already in place.
    if (stopped)
        summary = QStringLiteral("Converting was stopped. ") + summary;
    return summary;
}

QString BatchOutcome::Details() const
{
    QStringList sections;
    // The sections always come in this order: failures, then warnings, then skipped. Empty ones
    // are dropped so that no blank headings appear.
    for (const QString& section : {Section(QStringLiteral("These files could not be converted:"), failures_),
                                   Section(QStringLiteral("These files were converted, with a problem:"), warnings_),
                                   Section(QStringLiteral("These files were not converted again:"), skipped_)})
        if (!section.isEmpty())
            sections.append(section);
    return sections.join(QStringLiteral("\n\n"));
}

bool BatchOutcome::ShowClosingMessage(Dialogs& dialogs, const QString& title, int fileCount, bool stopped,
                                      const QString& action) const
{
    const QString summary = Summary(fileCount, stopped);
    // A batch with only skipped files gets no warning icon.
    const Dialogs::Icon icon = summary != Done && (stopped || !failures_.isEmpty() || !warnings_.isEmpty())
                                   ? Dialogs::Icon::Warning
                                   : Dialogs::Icon::None;
    if (!action.isEmpty())
        return dialogs.ShowReportWithAction(title, summary, summary == Done ? QString() : Details(), icon, action);
    if (summary == Done)
        dialogs.ShowMessage(title, summary, Dialogs::Icon::None);
    else
        dialogs.ShowReport(title, summary, Details(), icon);
    // Without an action there is nothing to choose, so the result is always false.
    return false;
}

QString BatchOutcome::Section(const QString& heading, const QList<Entry>& entries)
{
    if (entries.isEmpty())
        return {};
    // Works on a copy. The sort is stable, so one file's several reasons keep the order in which
    // they were added.
    QList<Entry> sorted = entries;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Entry& first, const Entry& second) { return first.listIndex < second.listIndex; });
    QString text = heading;
    for (const Entry& entry : sorted) {
        const PlainReason reason = InPlainWords(entry.reason);
        // Each line reads "name (in folder): words", with sox's own line indented beneath it when
        // there is one.
        text += u'\n' + FileNameOfPath(entry.inputPath) + QStringLiteral(" (in ") + FolderOfPath(entry.inputPath)
                + QStringLiteral("): ") + reason.words;
        if (!reason.toolLine.isEmpty())
            text += QStringLiteral("\n    sox said: ") + reason.toolLine;
    }
    return text;
}

int BatchOutcome::FilesIn(const QList<Entry>& entries)
{
    QSet<int> files;
    for (const Entry& entry : entries)
        files.insert(entry.listIndex);
    return int(files.size());
}

QString SoxFailLine(const QByteArray& errorOutput)
{
    for (const QString& line : QString::fromLocal8Bit(errorOutput).split(u'\n', Qt::SkipEmptyParts)) {
        // Only the first line with " FAIL " counts. The 6 skipped characters are " FAIL " itself,
        // so "x FAIL formats: y" gives "formats: y".
        const qsizetype fail = line.indexOf(QStringLiteral(" FAIL "));
        if (fail >= 0)
            return line.mid(fail + 6).trimmed();
    }
    return {};
}

QString ShortReason(const QByteArray& errorOutput, int exitCode)
{
    // sox says why it failed on a "FAIL" line; otherwise its last word is the best clue.
    QString reason = SoxFailLine(errorOutput);
    const QStringList lines = QString::fromLocal8Bit(errorOutput).split(u'\n', Qt::SkipEmptyParts);
    // With no FAIL line, the last non-empty line of the output stands in for it.
    if (reason.isEmpty() && !lines.isEmpty())
        reason = lines.last().trimmed();
    // With no output at all, only the exit code is left to report.
    if (reason.isEmpty())
        reason = QStringLiteral("sox ended with exit code %1").arg(exitCode);
    // The cause stands at the end ("...: No space left on device"), so a long path gives way
    // in the middle.
    if (reason.size() > LongestReason) {
        const qsizetype kept = LongestReason - 3;
        // One third of the kept length goes at the front and two thirds at the end, which holds
        // the cause.
        reason = reason.left(kept / 3) + QStringLiteral("...") + reason.right(kept - kept / 3);
    }
    return reason;
}
