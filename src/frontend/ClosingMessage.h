// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "batch/BatchJob.h"
#include "frontend/Dialogs.h"

#include <QString>
#include <QStringList>

// The closing message of a batch: "Done." alone when every file converted cleanly; else a line
// that counts (under a warning icon when a file failed or had a problem), with the files
// concerned beneath it (each by its name, then its folder, and the reason in plain words; not
// converted, converted with a problem, not converted again), in the order of the list.

// Its first line.
QString ClosingSummary(const BatchResult& result);
// The files concerned, under a heading for each kind; empty when there are none.
QString ClosingDetails(const BatchOutcome& outcome);
// Shows it: a plain box for "Done.", else a warning with the details. With `actions`, the box
// offers them too; the one the user chose, or the empty text.
QString ShowClosingMessage(Dialogs& dialogs, const QString& title, const BatchResult& result,
                           const QStringList& actions = {});

// What a front end tells of a line of the record of batches that was not believed.
QString IgnoredRecordLineText(const QString& line);
