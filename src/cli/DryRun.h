#pragma once

#include "platform/Dialogs.h"
#include "convert/BatchInterfaces.h"

#include <QList>
#include <QStringList>

// The sox runs that a batch makes for list entry `index` (1-based), each as the program and
// its arguments, in the order they run: the same names, bit rate and passes as the batch
// works out in this process. The input's bit rate is probed when it is asked for; nothing is
// written. Throws ApplicationError with the reason when the file may not be converted.
QList<QStringList> PlannedSoxRuns(const BatchControls& controls, int index, BatchProgress& progress, Dialogs& dialogs);

// `words` as one command line that a POSIX shell reads back as exactly those words.
QString ShellQuoted(const QStringList& words);
