// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// What taking back a batch did with one of its files.
struct UndoneFile {
    QString path;
    bool restored = false;  // its original stands at its path again
    QString reason;         // why it was left as it is; empty when restored
};

// What taking back a batch came to.
struct UndoOutcome {
    QString refusal;  // why nothing could be taken back; empty when the batch was found
    QString batchId;  // the batch taken back
    QString undoId;   // the record of this taking back, itself a batch that can be taken back
    QList<UndoneFile> files;
    // The lines of the record of batches that were not believed ("line N of FILE").
    QStringList ignoredRecordLines;

    int RestoredCount() const;
};

// Takes back the in-place batch `id` recorded in `folder` (the last one when `id` is empty):
// each original comes back from the Trash to its path, only where the file there is still the
// result that the batch wrote (by its content); a file changed since is left and told. The
// result goes to the Trash in its turn, recorded first, so that a kill at any moment leaves
// the result or the original at the path and the other in the Trash, and the taking back can
// itself be taken back. Running it again after an interruption finishes its work.
UndoOutcome UndoBatch(const QString& folder, const QString& id = {});
