// SPDX-License-Identifier: GPL-3.0-or-later
#include "convert/GetBitrate.h"

#include "platform/ErrorReport.h"
#include "convert/ToolDeployment.h"
#include "platform/PathUtils.h"
#include "platform/PrivateTempFolder.h"

#include <QFile>
#include <QRegularExpression>

namespace {
const QString DefaultBitrate = QStringLiteral("128");
const QString Kbps = QStringLiteral("kbps");
// The probe writes no file, only its report on the error stream: a few kilobytes, even for a
// damaged file.
constexpr qint64 ProbeReportLimit = 16 * 1024 * 1024;

QString ReadProbeOutput(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readAll());
}

// A piece of the probe's output that sox can take as a bit rate. Anything else (nothing found,
// or a tag text that happens to hold "Audio:") would break the command line.
bool IsBitRate(const QString& text)
{
    bool isNumber = false;
    return text.toUInt(&isNumber) > 0 && isNumber;
}

// The leading decimal number of a text, as its shortest decimal form; "0" when there is none.
QString LeadingNumber(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)"));
    const QRegularExpressionMatch match = number.match(text);
    return match.hasMatch() ? QString::number(match.captured().toDouble()) : QStringLiteral("0");
}
}  // namespace

QString BitrateInProbeOutput(const QString& probeOutput)
{
    QString bitrate;
    for (const QString& line : probeOutput.split(u'\n')) {
        if (!line.contains(QStringLiteral("Audio:")))
            continue;
        const QStringList pieces = line.split(u' ');
        bitrate = pieces.size() >= 2 ? pieces.at(pieces.size() - 2).trimmed() : QString();
    }
    return bitrate;
}

ChildCommand ProbeCommand(const QString& inputPath, const QString& outputFile)
{
    return {StagedFfmpegPath(), {QStringLiteral("-i"), inputPath}, outputFile, {}, ProbeReportLimit, {inputPath}};
}

QString UsableBitrate(const QString& bitrate)
{
    return IsBitRate(bitrate) ? bitrate : DefaultBitrate;
}

QString BitrateInProbeFile(const QString& outputFile)
{
    return BitrateInProbeOutput(ReadProbeOutput(outputFile));
}

QString GetBitrateOfMP3(const QString& inputPath, Dialogs& dialogs, const WaitCounter& counter)
{
    NumberedProcedure procedure(dialogs, ErrorLocation::GetBitrateOfMP3);
    ChildCommand probe;
    QString bitrate;
    procedure.Line(100, [&] { probe = ProbeCommand(inputPath, InstanceFolder() + QStringLiteral("/out.txt")); });
    procedure.Line(102, [&] { RunAndWait(probe, counter); });
    procedure.Line(104, [&] { bitrate = BitrateInProbeFile(probe.errorFile); });
    procedure.Line(106, [&] { bitrate = UsableBitrate(bitrate); });
    return bitrate;
}

BitrateChoice BitrateChoiceOfEntry(const QString& text)
{
    if (!text.contains(Kbps))
        return BitrateChoice::SameAsInput();
    return BitrateChoice::Kbps(LeadingNumber(QString(text).remove(Kbps, Qt::CaseInsensitive).trimmed()));
}

QString GetBitrateCombo(const QString& choice, const QString& inputPath, Dialogs& dialogs, const WaitCounter& counter)
{
    NumberedProcedure procedure(dialogs, ErrorLocation::GetBitrateCombo);
    QString bitrate;
    bool found = false;
    procedure.Line(100, [&] {
        const BitrateChoice entry = BitrateChoiceOfEntry(choice);
        found = !entry.IsSameAsInput();
        bitrate = entry.kbps;
    });
    if (found)
        return bitrate;
    procedure.Line(102, [&] {
        if (!inputPath.isEmpty() && IsExistingFile(inputPath)) {
            bitrate = GetBitrateOfMP3(inputPath, dialogs, counter);
            found = true;
        }
    });
    if (found)
        return bitrate;
    procedure.Line(104, [&] { bitrate = DefaultBitrate; });
    return bitrate;
}
