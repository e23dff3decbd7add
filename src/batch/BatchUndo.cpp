// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/BatchUndo.h"

#include "batch/BatchHistory.h"
#include "platform/ContentHash.h"
#include "platform/DurableFiles.h"
#include "platform/FileIdentity.h"
#include "platform/PathUtils.h"

#include <QFile>

#include <algorithm>
#include <optional>

namespace {
const QString ChangedReason = QStringLiteral("it changed since the batch replaced it; it was left as it is");
const QString GoneReason = QStringLiteral("it is no longer there; nothing was put in its place");
const QString OriginalGoneReason = QStringLiteral("its original is no longer in the Trash; it was left as it is");

// The original stands at its path: what the batch left in the Trash of it goes.
UndoneFile AlreadyRestored(const KeptFile& file)
{
    // The Trash copy is removed only while it still holds the original. Its info file is removed
    // only once no copy stands beside it.
    if (ContentHashOf(file.trashed.filePath) == file.original)
        QFile::remove(file.trashed.filePath);
    if (!QFile::exists(file.trashed.filePath))
        QFile::remove(file.trashed.infoPath);
    // Counted as restored even when the Trash copy could not be removed.
    return {file.path, true, {}};
}

UndoneFile Restore(const KeptFile& file, BatchHistory& record)
{
    const std::optional<FileIdentity> before = IdentityOf(file.path);
    const std::optional<QByteArray> now = ContentHashOf(file.path);
    // A file that is gone or cannot be read is left, and nothing is put at its path.
    if (!before || !now)
        return {file.path, false, GoneReason};
    // The original already standing at the path means an earlier undo got this far, so only the
    // Trash is tidied.
    if (*now == file.original)
        return AlreadyRestored(file);
    // Any content other than the batch's result means the file changed after the batch.
    if (*now != file.result)
        return {file.path, false, ChangedReason};
    // Checked before anything moves, so a missing original leaves the result where it stands.
    if (ContentHashOf(file.trashed.filePath) != file.original)
        return {file.path, false, OriginalGoneReason};
    QString error;
    const std::optional<TrashEntry> result =
        TrashFolder::For(file.path).Reserve(file.path, QDateTime::currentDateTime(), &error);
    if (!result)
        return {file.path, false, QStringLiteral("the result could not be put in the Trash: %1").arg(error)};
    const KeptFile kept{file.path, file.result, file.original, *result};
    // Recorded before the result is touched, so a kill from here on still leaves a record of what
    // the Trash will hold.
    error = record.Record(kept);
    if (error.isEmpty())
        error = KeepInTrash(file.path, *result, file.result);
    if (error.isEmpty()) {
        // Its second name in the Trash moves its change time; its content stays as hashed.
        const std::optional<FileIdentity> last = IdentityOf(file.path);
        // A path whose identity no longer passes IsSameWrite against the one taken before hashing
        // is held as changed.
        if (!last || !last->IsSameWrite(*before))
            error = ChangedReason;
    }
    if (error.isEmpty())
        error = RenameOver(file.trashed.filePath, file.path);
    // On any failure the Trash entry is withdrawn and the record's entry forgotten, so the record
    // does not list a result that is not in the Trash.
    if (!error.isEmpty()) {
        Withdraw(*result);
        record.Forget(kept);
        return {file.path, false, error == ChangedReason ? error
                                                         : QStringLiteral("the original could not be put back: %1").arg(error)};
    }
    // The info file of the original's Trash entry goes only after the folder has been synced.
    SyncFolderToDisk(FolderOfPath(file.path));
    QFile::remove(file.trashed.infoPath);
    return {file.path, true, {}};
}
}  // namespace

int UndoOutcome::RestoredCount() const
{
    return int(std::count_if(files.cbegin(), files.cend(), [](const UndoneFile& file) { return file.restored; }));
}

UndoOutcome UndoBatch(const QString& folder, const QString& id)
{
    UndoOutcome outcome;
    BatchHistory record(folder);
    const QList<KeptBatch> batches = record.Batches(&outcome.ignoredRecordLines);
    const KeptBatch* batch = nullptr;
    // An empty id takes the batch that LastBatchToUndo picks; a given id must match one of the
    // recorded batches.
    if (id.isEmpty()) {
        batch = LastBatchToUndo(batches);
        if (!batch) {
            outcome.refusal = QStringLiteral("there is no batch to undo");
            return outcome;
        }
    } else {
        const auto found = std::find_if(batches.cbegin(), batches.cend(), [&](const KeptBatch& each) { return each.id == id; });
        if (found == batches.cend()) {
            outcome.refusal = QStringLiteral("there is no batch %1 to undo").arg(id);
            return outcome;
        }
        batch = &*found;
    }
    outcome.batchId = batch->id;
    // The undo's own record is opened with the batch's choices before any file is touched; if that
    // fails, nothing is changed.
    const QString error = record.Open(batch->bass, batch->treble, batch->bitrate, batch->id);
    if (!error.isEmpty()) {
        outcome.refusal = QStringLiteral("cannot keep the record of this undo in %1: %2; no file was changed").arg(folder, error);
        return outcome;
    }
    outcome.undoId = record.Id();
    for (const KeptFile& file : batch->files)
        outcome.files.append(Restore(file, record));
    // A taking back that changed nothing leaves no record to take back.
    if (record.RecordedCount() == 0)
        outcome.undoId.clear();
    // Marked before its own record is closed: a kill in between leaves a taking back that
    // "undo" passes over, never one that it would take back in turn.
    record.MarkUndone(batch->id, outcome.undoId);
    record.Close();
    return outcome;
}
