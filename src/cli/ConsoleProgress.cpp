// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/ConsoleProgress.h"

#include "frontend/PlainReason.h"
#include "platform/NativeNames.h"
#include "platform/PathUtils.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {
const QString ClearToLineEnd = QStringLiteral("\x1b[K");
const QString FailedKind = QStringLiteral("Failed");
const QString ProblemKind = QStringLiteral("Problem");
const QString SkippedKind = QStringLiteral("Skipped");
}  // namespace

QString OutcomeLine(const QString& kind, const QString& inputPath, const QString& reason)
{
    return kind + QStringLiteral(": ") + inputPath + QStringLiteral(" (") + reason + QStringLiteral(")\n");
}

QString HiddenFilesNote(int count)
{
    return QStringLiteral("skipped %1 hidden file%2; --all to include them").arg(count).arg(count == 1 ? "" : "s");
}

void ConsoleProgress::Skip(const QString& inputPath, const QString& reason, const QString& resultPath)
{
    entries_.append({inputPath, {}, {}, reason, resultPath});
    ++skippedBeforeBatch_;
}

void ConsoleProgress::Begin()
{
    clock_.start();
    if (style_ == Style::Terminal)
        Print(u'\r' + Counter() + TimeLeft() + ClearToLineEnd);
}

void ConsoleProgress::End()
{
    if (style_ == Style::Terminal)
        Print(u'\r' + ClearToLineEnd);
}

void ConsoleProgress::FileFinished(const QString& inputPath, const FileOutcome& outcome)
{
    if (outcome.kind == FileOutcome::Kind::Skipped) {
        entries_.append({inputPath, {}, {}, outcome.reason, {}});
        ShowFinished(inputPath, QStringLiteral("skipped: ") + outcome.reason);
        return;
    }
    const QString failure = outcome.kind == FileOutcome::Kind::Failed ? PlainReason(outcome.reason) : QString();
    const QString problem = outcome.problems.join(QStringLiteral("; "));
    entries_.append({inputPath, failure, problem, {}, outcome.resultPath});
    if (!failure.isEmpty())
        ShowFinished(inputPath, QStringLiteral("failed: ") + failure);
    else if (!problem.isEmpty())
        ShowFinished(inputPath, QStringLiteral("converted with a problem: ") + problem);
    else
        ShowFinished(inputPath, {});
    if (style_ == Style::Quiet && !failure.isEmpty())
        Print(OutcomeLine(FailedKind, inputPath, failure));
}

void ConsoleProgress::ShowFinished(const QString& inputPath, const QString& outcome)
{
    ++finished_;
    QString line = Counter() + FileNameOfPath(inputPath);
    switch (style_) {
    case Style::Terminal:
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
    const int skipped = Count(&Entry::skipped);
    QString text = QStringLiteral("Converted: %1 of %2, failed: %3, with problems: %4")
                       .arg(int(entries_.size()) - Count(&Entry::failure) - skipped)
                       .arg(fileCount_ + skippedBeforeBatch_)
                       .arg(Count(&Entry::failure))
                       .arg(Count(&Entry::problem));
    if (skipped > 0)
        text += QStringLiteral(", not converted again: %1").arg(skipped);
    text += u'\n';
    if (hiddenFiles_ > 0)
        text += HiddenFilesNote(hiddenFiles_) + u'\n';
    for (const auto& [reason, kind] : {std::pair{&Entry::failure, FailedKind}, std::pair{&Entry::problem, ProblemKind},
                                       std::pair{&Entry::skipped, SkippedKind}})
        for (const Entry& entry : entries_)
            if (!(entry.*reason).isEmpty())
                text += OutcomeLine(kind, entry.inputPath, entry.*reason);
    return text;
}

QByteArray ConsoleProgress::JsonSummary() const
{
    QJsonArray files;
    for (const Entry& entry : entries_) {
        const QString outcome = !entry.skipped.isEmpty()   ? QStringLiteral("skipped")
                                : !entry.failure.isEmpty() ? QStringLiteral("failed")
                                : !entry.problem.isEmpty() ? QStringLiteral("converted with a problem")
                                                           : QStringLiteral("converted");
        QJsonArray reasons;
        for (const QString& reason : {entry.failure, entry.problem, entry.skipped})
            if (!reason.isEmpty())
                reasons.append(reason);
        files.append(QJsonObject{{QStringLiteral("path"), entry.inputPath},
                                 {QStringLiteral("result"), entry.resultPath.isEmpty() ? QJsonValue(QJsonValue::Null)
                                                                                       : QJsonValue(entry.resultPath)},
                                 {QStringLiteral("outcome"), outcome},
                                 {QStringLiteral("reasons"), reasons}});
    }
    const int skipped = Count(&Entry::skipped);
    const QJsonObject summary{{QStringLiteral("total"), fileCount_ + skippedBeforeBatch_},
                              {QStringLiteral("converted"), int(entries_.size()) - Count(&Entry::failure) - skipped},
                              {QStringLiteral("failed"), Count(&Entry::failure)},
                              {QStringLiteral("problems"), Count(&Entry::problem)},
                              {QStringLiteral("skipped"), skipped},
                              {QStringLiteral("hidden"), hiddenFiles_},
                              {QStringLiteral("files"), files}};
    return QJsonDocument(summary).toJson(QJsonDocument::Compact) + '\n';
}

int ConsoleProgress::Count(QString Entry::*reason) const
{
    return int(std::count_if(entries_.cbegin(), entries_.cend(), [reason](const Entry& entry) { return !(entry.*reason).isEmpty(); }));
}

QString ConsoleProgress::Counter() const
{
    return QStringLiteral("[%1/%2] ").arg(finished_).arg(fileCount_);
}

QString ConsoleProgress::TimeLeft() const
{
    const int percent = fileCount_ > 0 ? int(qint64(finished_) * 100 / fileCount_) : 100;
    QString text = QStringLiteral("%1% ").arg(percent);
    if (finished_ == 0 || finished_ >= fileCount_)
        return text;
    // The files still to come take as long as those finished took, on average.
    const qint64 seconds = (clock_.elapsed() * (fileCount_ - finished_) / finished_ + 999) / 1000;
    const QString minutesAndSeconds =
        QStringLiteral("%1:%2").arg(seconds / 60 % 60).arg(seconds % 60, 2, 10, QChar(u'0'));
    return text + (seconds >= 3600 ? QStringLiteral("%1:%2").arg(seconds / 3600).arg(minutesAndSeconds.rightJustified(5, u'0'))
                                   : minutesAndSeconds) +
           QStringLiteral(" left ");
}

void ConsoleProgress::Print(const QString& text)
{
    std::fputs(EncodeNativeName(text).constData(), stream_);
    std::fflush(stream_);
}
