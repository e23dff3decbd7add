// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "batch/RecordSeal.h"
#include "platform/TrashFolder.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMutex>
#include <QString>

// One file that a batch replaced, and where its original was kept.
struct KeptFile {
    QString path;          // where the original stood and the result stands
    QByteArray original;   // content hash of the file that was replaced
    QByteArray result;     // content hash of the file that took its place
    TrashEntry trashed;    // where the original went
};

// One batch as its record tells it.
struct KeptBatch {
    QString id;
    QDateTime started;
    int bass = 0;
    int treble = 0;
    QString bitrate;           // the bit-rate choice in the words of the bit-rate box
    QString undoes;            // the batch that this one took back; empty for a conversion
    bool finished = false;     // it ran to its end, or was stopped; not killed
    QString undoneBy;          // the batch that took this one back, once it finished
    QList<KeptFile> files;
};

// The record of the in-place batches that kept their originals in the Trash, so that one
// command can take a batch back. Each batch writes its own record ("batch-ID.jsonl" beside the
// record of batches), whose lines are sealed as that record's are; a line for each replaced
// file says where its original goes, through to the disk, before the result takes its name.
// A batch that takes another back writes a record of the same kind, so it can be taken back in turn.
class BatchHistory {
public:
    explicit BatchHistory(QString folder);
    BatchHistory(const BatchHistory&) = delete;
    BatchHistory& operator=(const BatchHistory&) = delete;

    // Starts the record of a conversion with these choices, or of the taking back of `undoes`.
    // Returns why it could not, else an empty text.
    QString Open(int bass, int treble, const QString& bitrate, const QString& undoes = {});
    const QString& Id() const { return id_; }
    // How many files this batch has recorded so far.
    int RecordedCount() const { return recorded_; }
    // Records, through to the disk, that `file`'s original goes to the Trash and its result
    // takes its place. Several files may record at once.
    QString Record(const KeptFile& file);
    // The original of `file` stayed at its path after all: the record forgets it.
    void Forget(const KeptFile& file);
    // The batch has ended; a record that kept nothing goes.
    void Close();
    // Notes in batch `id`'s record that batch `by` took it back.
    QString MarkUndone(const QString& id, const QString& by);

    // Every batch recorded here, the latest first. The lines that are damaged or were not
    // sealed here are not believed, and are added to `ignoredLines` as "line N of FILE".
    QList<KeptBatch> Batches(QStringList* ignoredLines = nullptr) const;

private:
    QString PathOf(const QString& id) const;
    QString Append(const QString& id, const QJsonObject& object);

    QString folder_;
    RecordSeal seal_;
    QString id_;
    int recorded_ = 0;
    QMutex mutex_;
};

// The batch that "undo" takes back when none is named: the latest one not taken back yet,
// passing over a taking back that was interrupted (running it again finishes its work).
const KeptBatch* LastBatchToUndo(const QList<KeptBatch>& batches);
