#include "convert/BatchOutcome.h"

#include <QStringList>

#include <algorithm>

namespace {
constexpr int LongestReason = 200;
}  // namespace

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

QString BatchOutcome::ClosingMessage() const
{
    return QStringLiteral("Done.") + Section(QStringLiteral("These files could not be converted:"), failures_)
           + Section(QStringLiteral("These files were converted, with a problem:"), warnings_)
           + Section(QStringLiteral("These files were not converted again:"), skipped_);
}

QString BatchOutcome::Section(const QString& heading, const QList<Entry>& entries)
{
    if (entries.isEmpty())
        return {};
    QList<Entry> sorted = entries;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Entry& first, const Entry& second) { return first.listIndex < second.listIndex; });
    QString text = QStringLiteral("\n\n") + heading;
    for (const Entry& entry : sorted)
        text += QStringLiteral("\n") + entry.inputPath + QStringLiteral(" (") + entry.reason + u')';
    return text;
}

QString SoxFailLine(const QByteArray& errorOutput)
{
    for (const QString& line : QString::fromLocal8Bit(errorOutput).split(u'\n', Qt::SkipEmptyParts)) {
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
    if (reason.isEmpty() && !lines.isEmpty())
        reason = lines.last().trimmed();
    if (reason.isEmpty())
        reason = QStringLiteral("sox ended with exit code %1").arg(exitCode);
    // The cause stands at the end ("...: No space left on device"), so a long path gives way
    // in the middle.
    if (reason.size() > LongestReason) {
        const qsizetype kept = LongestReason - 3;
        reason = reason.left(kept / 3) + QStringLiteral("...") + reason.right(kept - kept / 3);
    }
    return reason;
}
