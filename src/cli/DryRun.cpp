// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/DryRun.h"

#include "cli/ShellQuote.h"
#include "convert/GetBitrate.h"
#include "convert/UnnamableInput.h"
#include "platform/ApplicationError.h"

#include <QStandardPaths>

PlannedConversion PlanConversion(const ConversionRequest& request, BatchPlanner& planner, int index, Dialogs& dialogs)
{
    const QString input = request.EntryWhenStarted(index);
    if (const QString reason = UnnamableInputReason(input); !reason.isEmpty())
        throw ApplicationError(reason);
    if (!planner.EarlierEntryOfSameFile(index).isEmpty())
        return {};
    // sox writes the result's own name; in place it writes the free numbered name that the
    // batch keeps a result under when the original cannot be replaced, then takes the
    // original's place (its link, if it is reached through one, stays a link).
    FilePlan plan = planner.Plan(index, input);
    plan.workingResult = plan.outputPath;
    const QString bitRate = request.bitrate.IsSameAsInput() ? GetBitrateOfMP3(input, dialogs) : request.bitrate.kbps;
    QStringList sox = QStringList{QStandardPaths::findExecutable(QStringLiteral("sox"))} +
                      SoxRunArguments(plan, request, bitRate, QString());
    // Without --temp, sox keeps its clipping guard's copy in the system's temporary folder.
    const qsizetype temp = sox.indexOf(QStringLiteral("--temp"));
    if (temp >= 0)
        sox.remove(temp, 2);
    QString line = ShellQuoted(sox);
    if (plan.replacesInput)
        line += QStringLiteral(" && mv -f -- ") + ShellQuoted({plan.outputPath, plan.sourcePath});
    return {line, plan.replacesInput ? input : plan.outputPath};
}
