// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Dialogs.h"
#include "convert/BatchPlanner.h"
#include "convert/ConversionRequest.h"

#include <QString>
#include <QStringList>

// What a batch of `request` does with entry `index` (1-based), planned by `planner` as the
// batch plans its files, one after the other: the commands that convert it, as one line a shell
// runs (for an MP3, the decoder piped into sox); and the name the result then takes. The input's bit rate is probed when it
// is asked for; nothing is written. Empty for an entry that is the same file as an earlier
// one, which the batch converts once. Throws ApplicationError with the reason when the file
// may not be converted.
struct PlannedConversion {
    QString commandLine;
    QString resultName;
};
PlannedConversion PlanConversion(const ConversionRequest& request, BatchPlanner& planner, int index, Dialogs& dialogs);

// `words` as one command line that a POSIX shell reads back as exactly those words.
QString ShellQuoted(const QStringList& words);
