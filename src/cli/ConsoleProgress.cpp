#include "cli/ConsoleProgress.h"

#include "platform/NativeNames.h"
#include "platform/PathUtils.h"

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

void ConsoleProgress::Begin()
{
    if (style_ == Style::Terminal)
        Print(u'\r' + Counter() + ClearToLineEnd);
}

void ConsoleProgress::End()
{
    if (style_ == Style::Terminal)
        Print(u'\r' + ClearToLineEnd);
}

void ConsoleProgress::FileFinished(int, const QString& inputPath, const QString& failure, const QString& problem)
{
    if (!failure.isEmpty())
        failures_.append({inputPath, failure});
    if (!problem.isEmpty())
        problems_.append({inputPath, problem});
    if (!failure.isEmpty())
        ShowFinished(inputPath, QStringLiteral("failed: ") + failure);
    else if (!problem.isEmpty())
        ShowFinished(inputPath, QStringLiteral("converted with a problem: ") + problem);
    else
        ShowFinished(inputPath, {});
    if (style_ == Style::Quiet && !failure.isEmpty())
        Print(OutcomeLine(FailedKind, inputPath, failure));
}

void ConsoleProgress::FileSkipped(int, const QString& inputPath, const QString& reason)
{
    skipped_.append({inputPath, reason});
    ShowFinished(inputPath, QStringLiteral("skipped: ") + reason);
}

void ConsoleProgress::ShowFinished(const QString& inputPath, const QString& outcome)
{
    ++finished_;
    QString line = Counter() + FileNameOfPath(inputPath);
    switch (style_) {
    case Style::Terminal:
        Print(u'\r' + line + ClearToLineEnd);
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
    const int converted = finished_ - int(failures_.size() + skipped_.size());
    QString text = QStringLiteral("Converted: %1 of %2, failed: %3, with problems: %4")
                       .arg(converted)
                       .arg(files_.size())
                       .arg(failures_.size())
                       .arg(problems_.size());
    if (!skipped_.isEmpty())
        text += QStringLiteral(", not converted again: %1").arg(skipped_.size());
    text += u'\n';
    for (const Entry& entry : failures_)
        text += OutcomeLine(FailedKind, entry.inputPath, entry.reason);
    for (const Entry& entry : problems_)
        text += OutcomeLine(ProblemKind, entry.inputPath, entry.reason);
    for (const Entry& entry : skipped_)
        text += OutcomeLine(SkippedKind, entry.inputPath, entry.reason);
    return text;
}

QString ConsoleProgress::Counter() const
{
    return QStringLiteral("[%1/%2] ").arg(finished_).arg(files_.size());
}

void ConsoleProgress::Print(const QString& text)
{
    std::fputs(EncodeNativeName(text).constData(), stream_);
    std::fflush(stream_);
}
