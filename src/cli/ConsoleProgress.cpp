// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/ConsoleProgress.h"

#include "frontend/PlainReason.h"
#include "platform/NativeNames.h"
#include "platform/PathUtils.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>


namespace {
// Erases to the end of the line after a carriage return, so a shorter progress line leaves no tail
// of the longer one before it.
const QString ClearToLineEnd = QStringLiteral("\x1b[K");
const QString FailedKind = QStringLiteral("Failed");
const QString ProblemKind = QStringLiteral("Problem");
const QString SkippedKind = QStringLiteral("Skipped");
}  // namespace

namespace {
// Word for the JSON summary's "outcome" field; Converted leaves the switch and reaches the shared
// return at the end.
QString JsonOutcomeName(const FileOutcome& outcome)
{
    switch (outcome.kind) {
    case FileOutcome::Kind::Skipped:
        return QStringLiteral("skipped");
    case FileOutcome::Kind::Failed:
        return QStringLiteral("failed");
    case FileOutcome::Kind::ConvertedWithProblems:
        return QStringLiteral("converted with a problem");
    case FileOutcome::Kind::Converted:
        break;
    }
    return QStringLiteral("converted");
}
}  // namespace

QString OutcomeLine(const QString& kind, const QString& inputPath, const QString& reason)
{
    return kind + QStringLiteral(": ") + inputPath + QStringLiteral(" (") + reason + QStringLiteral(")\n");
}

QString HiddenFilesNote(int count)
{
    // The second argument is the plural ending: 1 gives "file", 0 or 2 give "files".
    return QStringLiteral("skipped %1 hidden file%2; --all to include them").arg(count).arg(count == 1 ? "" : "s");
}

void ConsoleProgress::Skip(const QString& inputPath, const QString& reason, const QString& resultPath)
{
    FileOutcome skipped = FileOutcome::Skip(reason);
    skipped.resultPath = resultPath;
    // Entries left out before the batch are recorded under list index 0 and counted apart, so the
    // totals add them to the batch's file count.
    outcome_.Add(0, inputPath, skipped);
    ++skippedBeforeBatch_;
}

void ConsoleProgress::Begin()
{
    clock_.start();
    // Before any file finishes the line reads "[0/N] 0% ", since TimeLeft gives no estimate at
    // zero finished.
    if (style_ == Style::Terminal)
        Print(u'\r' + Counter() + TimeLeft() + ClearToLineEnd);
}

void ConsoleProgress::End()
{
    if (style_ == Style::Terminal)
        Print(u'\r' + ClearToLineEnd);
}

void ConsoleProgress::FileFinished(int listIndex, const QString& inputPath, const FileOutcome& finished)
{
    FileOutcome outcome = finished;
    // Only failure reasons are put into plain words, and before they are stored, so the summary
    // and JSON show the same text as the live line.
    if (outcome.kind == FileOutcome::Kind::Failed)
        outcome.reason = PlainReason(outcome.reason);
    outcome_.Add(listIndex, inputPath, outcome);
    const QString problem = outcome.problems.join(QStringLiteral("; "));
    switch (outcome.kind) {
    case FileOutcome::Kind::Skipped:
        // Skipped and converted files go through ShowFinished only; a failure also prints its own
        // outcome line when quiet, the only thing quiet style shows here.
        return ShowFinished(inputPath, QStringLiteral("skipped: ") + outcome.reason);
    case FileOutcome::Kind::Failed:
        ShowFinished(inputPath, QStringLiteral("failed: ") + outcome.reason);
        if (style_ == Style::Quiet)
            Print(OutcomeLine(FailedKind, inputPath, outcome.reason));
        return;
    case FileOutcome::Kind::Converted:
    case FileOutcome::Kind::ConvertedWithProblems:
        // Converted and ConvertedWithProblems are told apart only by whether problems is empty;
        // without problems the line is just counter and name.
        return ShowFinished(inputPath, problem.isEmpty() ? QString()
                                                         : QStringLiteral("converted with a problem: ") + problem);
    }
}

void ConsoleProgress::ShowFinished(const QString& inputPath, const QString& outcome)
{
    // The count is raised before Counter is built, so the first finished file shows "[1/N] ".
    ++finished_;
    QString line = Counter() + FileNameOfPath(inputPath);
    switch (style_) {
    case Style::Terminal:
        // The terminal line is rewritten in place and never carries the outcome text; Lines prints
        // one line per file and Quiet prints nothing here.
        Print(u'\r' + Counter() + TimeLeft() + FileNameOfPath(inputPath) + ClearToLineEnd);
        break;
    case Style::Lines:
        Print(line + (outcome.isEmpty() ? QString() : QStringLiteral(": ") + outcome) + u'\n');
        break;
    case Style::Quiet:
        break;
    }
}

QString ConsoleProgress::Summary() const
{
    const int skipped = outcome_.SkippedCount();
    QString text = QStringLiteral("Converted: %1 of %2, failed: %3, with problems: %4")
                       .arg(outcome_.ConvertedCount())
                       .arg(fileCount_ + skippedBeforeBatch_)
                       .arg(outcome_.FailedCount())
                       .arg(outcome_.WithProblemCount());
    if (skipped > 0)
        text += QStringLiteral(", not converted again: %1").arg(skipped);
    text += u'\n';
    if (hiddenFiles_ > 0)
        text += HiddenFilesNote(hiddenFiles_) + u'\n';
    // Failures are listed first, then files with problems, then skips, each as one OutcomeLine.
    const QList<BatchOutcome::File> files = outcome_.Files();
    for (const BatchOutcome::Entry& failure : outcome_.Failures())
        text += OutcomeLine(FailedKind, failure.inputPath, failure.reason);
    for (const BatchOutcome::File& file : files)
        if (!file.outcome.problems.isEmpty())
            text += OutcomeLine(ProblemKind, file.inputPath, file.outcome.problems.join(QStringLiteral("; ")));
    for (const BatchOutcome::Entry& skip : outcome_.Skipped())
        text += OutcomeLine(SkippedKind, skip.inputPath, skip.reason);
    return text;
}

QByteArray ConsoleProgress::JsonSummary() const
{
    QJsonArray files;
    for (const BatchOutcome::File& file : outcome_.Files()) {
        const FileOutcome& outcome = file.outcome;
        QJsonArray reasons;
        // Reasons holds the failure reason, the joined problems and the skip reason in that order
        // when present; a file converted without problems gets an empty array.
        if (outcome.kind == FileOutcome::Kind::Failed)
            reasons.append(outcome.reason);
        if (!outcome.problems.isEmpty())
            reasons.append(outcome.problems.join(QStringLiteral("; ")));
        if (outcome.kind == FileOutcome::Kind::Skipped)
            reasons.append(outcome.reason);
        files.append(QJsonObject{{QStringLiteral("path"), file.inputPath},
                                 {QStringLiteral("result"), outcome.resultPath.isEmpty() ? QJsonValue(QJsonValue::Null)
                                                                                         : QJsonValue(outcome.resultPath)},
                                 {QStringLiteral("outcome"), JsonOutcomeName(outcome)},
                                 {QStringLiteral("reasons"), reasons}});
    }
    const QJsonObject summary{{QStringLiteral("total"), fileCount_ + skippedBeforeBatch_},
                              {QStringLiteral("converted"), outcome_.ConvertedCount()},
                              {QStringLiteral("failed"), outcome_.FailedCount()},
                              {QStringLiteral("problems"), outcome_.WithProblemCount()},
                              {QStringLiteral("skipped"), outcome_.SkippedCount()},
                              {QStringLiteral("hidden"), hiddenFiles_},
                              {QStringLiteral("files"), files}};
    // Compact form plus a newline puts the whole summary on one line of output.
    return QJsonDocument(summary).toJson(QJsonDocument::Compact) + '\n';
}

QString ConsoleProgress::Counter() const
{
    // E.g. 3 of 10 finished gives "[3/10] ".
    return QStringLiteral("[%1/%2] ").arg(finished_).arg(fileCount_);
}

QString ConsoleProgress::TimeLeft() const
{
    // The 64-bit product keeps finished times 100 from overflowing; the division rounds down, e.g.
    // 2 of 3 gives 66%, and with no files the share is 100%.
    const int percent = fileCount_ > 0 ? int(qint64(finished_) * 100 / fileCount_) : 100;
    QString text = QStringLiteral("%1% ").arg(percent);
    // No estimate before the first file, with nothing to average, or once all are finished.
    if (finished_ == 0 || finished_ >= fileCount_)
        return text;
    // The files still to come take as long as those finished took, on average.
    const qint64 seconds = (clock_.elapsed() * (fileCount_ - finished_) / finished_ + 999) / 1000;
    const QString minutesAndSeconds =
        QStringLiteral("%1:%2").arg(seconds / 60 % 60).arg(seconds % 60, 2, 10, QChar(u'0'));
    // From an hour on, hours lead and minutes are padded to two digits, e.g. 3725 seconds give
    // "1:02:05".
    return text + (seconds >= 3600 ? QStringLiteral("%1:%2").arg(seconds / 3600).arg(minutesAndSeconds.rightJustified(5, u'0'))
                                   : minutesAndSeconds) +
           QStringLiteral(" left ");
}

void ConsoleProgress::Print(const QString& text)
{
    // Each print is flushed at once so the terminal line shows up while the batch runs.
    std::fputs(EncodeNativeName(text).constData(), stream_);
    std::fflush(stream_);
}
