// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/SoxErrorOutput.h"

#include <QStringList>

namespace {
constexpr int LongestReason = 200;
}  // namespace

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
