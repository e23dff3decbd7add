// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/DryRun.h"

#include "convert/GetBitrate.h"
#include "convert/OutputNames.h"
#include "convert/FileSoxRun.h"
#include "convert/UnnamableInput.h"
#include "convert/WorkingFiles.h"
#include "platform/ApplicationError.h"
#include "platform/PathUtils.h"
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

PlannedConversion PlanConversion(const BatchControls& controls, int index, BatchProgress& progress, Dialogs& dialogs)
{
    const QString input = controls.FileText(index);
    if (const QString reason = UnnamableInputReason(input); !reason.isEmpty())
        throw ApplicationError(reason);
    const QString resultFolder = ResultFolder(input, controls.SaveToFolderSelected(), controls.OutputFolderTextFor(index));
    const QString output = OutputPath(resultFolder, input);
    QString bitRate;
    if (controls.BitrateIndex() > 0)
        bitRate = GetBitrateCombo(controls.BitrateText(), input, progress, dialogs);
    // The working name first, then the probe, in the order the batch takes them.
    const QString working = NewWorkingPath(FolderOfPath(output), QStringLiteral(".mp3"));
    if (bitRate.isEmpty())
        bitRate = GetBitrateOfMP3(input, progress, dialogs);
    const QString sox = QStandardPaths::findExecutable(QStringLiteral("sox"));
    return {QStringList{sox} + FileSoxArguments(input, working, controls.BassAmount(), controls.TrebleAmount(), bitRate,
                                               PrivateTempFolder()),
            OutputNamesTheInput(output, input) ? input : output};
}

QString ShellQuoted(const QStringList& words)
{
    QStringList quoted;
    for (const QString& word : words)
        quoted.append(ShellWord(word));
    return quoted.join(u' ');
}
