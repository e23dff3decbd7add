// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Dialogs.h"
#include "convert/BatchInterfaces.h"

#include <QString>
#include <QStringList>

// What a batch does with list entry `index` (1-based): the sox run that converts it, as the
// program and its arguments, with the same names and bit rate as the batch works out in this
// process; and the name the result then takes. The input's bit rate is probed when it is
// asked for; nothing is written. Throws ApplicationError with the reason when the file may
// not be converted.
struct PlannedConversion {
    QStringList soxRun;
    QString resultName;
};
PlannedConversion PlanConversion(const BatchControls& controls, int index, BatchProgress& progress, Dialogs& dialogs);

// `words` as one command line that a POSIX shell reads back as exactly those words.
QString ShellQuoted(const QStringList& words);
