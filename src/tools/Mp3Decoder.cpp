// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/Mp3Decoder.h"

#include "tools/BundledPrograms.h"

#include <QRegularExpression>

namespace {
const QString DecoderName = QStringLiteral("brevanto-mp3-decode");
// The decoder begins each of its lines with this prefix; DecodedSampleCount requires it and
// DecoderFailure strips it.
const QString LinePrefix = DecoderName + QStringLiteral(": ");

QStringList ErrorLines(const QByteArray& errorOutput)
{
    // Empty lines are dropped, so a trailing newline never makes the last line empty.
    return QString::fromUtf8(errorOutput).split(u'\n', Qt::SkipEmptyParts);
}
}  // namespace

QString Mp3DecoderPath()
{
    return BundledProgramPath(DecoderName);
}

QStringList Mp3DecoderArguments(const QString& inputPath, int sampleRate, int channels, qint64 start, qint64 length)
{
    // A name that begins with "-" would read as an option.
    const QString input = inputPath.startsWith(u'-') ? QStringLiteral("./") + inputPath : inputPath;
    QStringList arguments{QStringLiteral("--rate"),  QString::number(sampleRate),   QStringLiteral("--channels"),
                          QString::number(channels), QStringLiteral("--scale"),     QString::number(DecodedScale),
                          QStringLiteral("--tell-length")};
    // A start or length of 0 leaves its option out: start 0 and length 44100 add only "--length
    // 44100".
    if (start > 0)
        arguments << QStringLiteral("--start") << QString::number(start);
    if (length > 0)
        arguments << QStringLiteral("--length") << QString::number(length);
    return arguments << input;
}

std::optional<qint64> DecodedSampleCount(const QByteArray& errorOutput)
{
    // Only the last line counts, and only when it reads exactly like "brevanto-mp3-decode: 441000
    // samples", giving 441000; any line after it means no count.
    static const QRegularExpression count(QStringLiteral("^%1(\\d+) samples$").arg(QRegularExpression::escape(LinePrefix)));
    const QStringList lines = ErrorLines(errorOutput);
    // Empty output gives a default match, which has no match.
    const QRegularExpressionMatch match = lines.isEmpty() ? QRegularExpressionMatch() : count.match(lines.last());
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toLongLong();
}

QString DecoderFailure(const QByteArray& errorOutput)
{
    const QStringList lines = ErrorLines(errorOutput);
    if (lines.isEmpty())
        return {};
    QString reason = lines.last().trimmed();
    // A last line without the prefix is returned as it stands, trimmed.
    if (reason.startsWith(LinePrefix))
        reason.remove(0, LinePrefix.size());
    return reason;
}
