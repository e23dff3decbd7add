// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Dialogs.h"
#include "convert/BatchPlanner.h"
#include "convert/ConversionRequest.h"

#include <QString>
#include <QStringList>

// What a batch of `request` does with entry `index` (1-based), planned by `planner` as the
// batch plans its files, one after the other: a command line that stands on its own (no
// working name, no folder of the program's) and, pasted into a POSIX shell, makes the result's
// audio under the result's final name: the sox run, and in place the move of its output over
// the original; and that final name. The input's bit rate is probed when it is asked for;
// nothing is written. Empty for an entry that is the same file as an earlier one, which the
// batch converts once. Throws ApplicationError with the reason when the file may not be
// converted.
struct PlannedConversion {
    QString commandLine;
    QString resultName;
};
PlannedConversion PlanConversion(const ConversionRequest& request, BatchPlanner& planner, int index, Dialogs& dialogs);
