// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/DryRun.h"

#include "convert/ConversionCommands.h"
#include "convert/GetBitrate.h"
#include "convert/Mp3Decoder.h"
#include "convert/UnnamableInput.h"
#include "platform/ApplicationError.h"
#include "platform/PrivateTempFolder.h"

#include <QRegularExpression>
#include <QStandardPaths>

namespace {
QString ShellWord(const QString& word)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_@%+=:,./-]+$"));
    if (plain.match(word).hasMatch())
        return word;
    return u'\'' + QString(word).replace(u'\'', QStringLiteral("'\\''")) + u'\'';
}
}  // namespace

PlannedConversion PlanConversion(const ConversionRequest& request, BatchPlanner& planner, int index, Dialogs& dialogs)
{
    const QString input = request.EntryWhenStarted(index);
    if (const QString reason = UnnamableInputReason(input); !reason.isEmpty())
        throw ApplicationError(reason);
    if (!planner.EarlierEntryOfSameFile(index).isEmpty())
        return {};
    const FilePlan plan = planner.Plan(index, input);
    const QString bitRate = request.bitrate.IsSameAsInput() ? GetBitrateOfMP3(input, dialogs) : request.bitrate.kbps;
    const QString sox = QStandardPaths::findExecutable(QStringLiteral("sox"));
    const ConversionCommands commands = FileConversionCommands(plan, request, bitRate, PrivateTempFolder());
    QString commandLine = ShellQuoted(QStringList{sox} + commands.soxArguments);
    if (!commands.decoderArguments.isEmpty())
        commandLine = ShellQuoted(QStringList{Mp3DecoderPath()} + commands.decoderArguments) + QStringLiteral(" | ")
                      + commandLine;
    return {commandLine, plan.replacesInput ? input : plan.outputPath};
}

QString ShellQuoted(const QStringList& words)
{
    QStringList quoted;
    for (const QString& word : words)
        quoted.append(ShellWord(word));
    return quoted.join(u' ');
}
