// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/BatchHistory.h"

#include "platform/DurableFiles.h"
#include "platform/NativeNames.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QMutexLocker>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {
const QString Prefix = QStringLiteral("batch-");
const QString Suffix = QStringLiteral(".jsonl");
// The records kept; the oldest beyond these go as a new batch starts.
constexpr int KeptRecords = 50;


// Local time to the second, then four hexadecimal digits padded with zeros (0x2a gives "002a"); as
// the date leads, sorting ids by name sorts them by time, to the second.
QString NewId()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-"))
           + QString::number(QRandomGenerator::system()->bounded(0x10000), 16).rightJustified(4, u'0');
}

// Keys that are missing give empty texts; the hashes come back as the Latin-1 bytes that Record
// wrote as text.
KeptFile FileOf(const QJsonObject& object)
{
    return {object.value(QStringLiteral("path")).toString(),
            object.value(QStringLiteral("original")).toString().toLatin1(),
            object.value(QStringLiteral("result")).toString().toLatin1(),
            {object.value(QStringLiteral("trashFile")).toString(), object.value(QStringLiteral("trashInfo")).toString()}};
}
}  // namespace

// `seal_` is built from the member `folder_`, which is declared before it and already holds the
// moved text; `folder` itself has been moved from.
BatchHistory::BatchHistory(QString folder) : folder_(std::move(folder)), seal_(folder_) {}

QString BatchHistory::PathOf(const QString& id) const
{
    return folder_ + u'/' + Prefix + id + Suffix;
}

QString BatchHistory::Append(const QString& id, const QJsonObject& object)
{
    // The seal covers the record's file name, the same name that Batches gives Opened when it
    // reads the line back.
    return AppendLineDurably(PathOf(id), seal_.Sealed(Prefix + id + Suffix, object));
}

QString BatchHistory::Open(int bass, int treble, const QString& bitrate, const QString& undoes)
{
    const QMutexLocker lock(&mutex_);
    if (!QDir().mkpath(folder_))
        return QStringLiteral("the folder cannot be made");
    QString error = seal_.MakeKey();
    if (!error.isEmpty())
        return error;
    // A conversion's header keeps its choices; a taking back keeps only the id of the batch it
    // undoes.
    QJsonObject header{{QStringLiteral("started"), QDateTime::currentMSecsSinceEpoch()}};
    if (undoes.isEmpty()) {
        header.insert(QStringLiteral("bass"), bass);
        header.insert(QStringLiteral("treble"), treble);
        header.insert(QStringLiteral("bitrate"), bitrate);
    } else {
        header.insert(QStringLiteral("undoes"), undoes);
    }
    do {
        id_ = NewId();
        // O_EXCL makes a clash with an existing record fail with EEXIST, and the loop then draws a
        // new id; any other error, or success, ends the loop.
        error = AppendLineDurably(PathOf(id_), seal_.Sealed(Prefix + id_ + Suffix, header), O_CREAT | O_EXCL);
    } while (error == qt_error_string(EEXIST));
    // The folder is synced as well, so that the new record's name outlasts a crash, not only its
    // content.
    if (error.isEmpty())
        error = SyncFolderToDisk(folder_);
    // The partly made record goes and the id is cleared, so that Record refuses and Close does
    // nothing for this batch.
    if (!error.isEmpty()) {
        QFile::remove(PathOf(id_));
        id_.clear();
        return error;
    }
    QDir dir(folder_);
    // Newest name first, so every record from the 51st on goes: with 53 records, the new one among
    // them, the 3 oldest are removed.
    const QStringList records = dir.entryList({Prefix + u'*' + Suffix}, QDir::Files, QDir::Name | QDir::Reversed);
    for (qsizetype i = KeptRecords; i < records.size(); ++i)
        dir.remove(records.at(i));
    return {};
}

QString BatchHistory::Record(const KeptFile& file)
{
    const QMutexLocker lock(&mutex_);
    // Open failed, or was never called.
    if (id_.isEmpty())
        return QStringLiteral("the record of this batch could not be made");
    const QString error = Append(id_, {{QStringLiteral("path"), file.path},
                                       {QStringLiteral("original"), QString::fromLatin1(file.original)},
                                       {QStringLiteral("result"), QString::fromLatin1(file.result)},
                                       {QStringLiteral("trashFile"), file.trashed.filePath},
                                       {QStringLiteral("trashInfo"), file.trashed.infoPath}});
    // Only a line that reached the disk is counted, since Close decides by this count whether the
    // record goes.
    if (error.isEmpty())
        ++recorded_;
    return error;
}

void BatchHistory::Forget(const KeptFile& file)
{
    const QMutexLocker lock(&mutex_);
    if (Append(id_, {{QStringLiteral("forget"), file.trashed.filePath}}).isEmpty())
        --recorded_;
}

void BatchHistory::Close()
{
    const QMutexLocker lock(&mutex_);
    if (id_.isEmpty())
        return;
    // A record that kept no file is removed instead of being closed, and so Batches never lists
    // it.
    if (recorded_ == 0)
        QFile::remove(PathOf(id_));
    else
        Append(id_, {{QStringLiteral("closed"), QDateTime::currentMSecsSinceEpoch()}});
}

QString BatchHistory::MarkUndone(const QString& id, const QString& by)
{
    const QMutexLocker lock(&mutex_);
    return Append(id, {{QStringLiteral("undoneBy"), by}});
}

QList<KeptBatch> BatchHistory::Batches(QStringList* ignoredLines) const
{
    QList<KeptBatch> batches;
    const QDir dir(folder_);
    for (const QString& name : dir.entryList({Prefix + u'*' + Suffix}, QDir::Files)) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        KeptBatch batch;
        batch.id = name.mid(Prefix.size()).chopped(Suffix.size());
        bool started = false;
        int number = 0;
        // Line numbers count empty lines too, so each "line N" in `ignoredLines` matches the file
        // as it stands.
        for (const QByteArray& line : file.readAll().split('\n')) {
            ++number;
            if (line.isEmpty())
                continue;
            // A line that is cut short or not sealed here is not believed.
            const std::optional<QJsonObject> object = seal_.Opened(name, line);
            if (!object) {
                if (ignoredLines)
                    ignoredLines->append(QStringLiteral("line %1 of %2").arg(number).arg(file.fileName()));
                continue;
            }
            // The kind of line is told by its keys, tried in this order; a line with none of them
            // is read as a replaced file.
            if (object->contains(QStringLiteral("started"))) {
                started = true;
                batch.started = QDateTime::fromMSecsSinceEpoch(object->value(QStringLiteral("started")).toInteger());
                batch.bass = object->value(QStringLiteral("bass")).toInt();
                batch.treble = object->value(QStringLiteral("treble")).toInt();
                batch.bitrate = object->value(QStringLiteral("bitrate")).toString();
                batch.undoes = object->value(QStringLiteral("undoes")).toString();
            } else if (object->contains(QStringLiteral("closed"))) {
                batch.finished = true;
            } else if (object->contains(QStringLiteral("forget"))) {
                const QString trashed = object->value(QStringLiteral("forget")).toString();
                // Removes every file read so far whose original went to this trash path.
                batch.files.removeIf([&](const KeptFile& file) { return file.trashed.filePath == trashed; });
            } else if (object->contains(QStringLiteral("undoneBy"))) {
                batch.undoneBy = object->value(QStringLiteral("undoneBy")).toString();
            } else {
                const KeptFile kept = FileOf(*object);
                // A file line is kept only with an absolute path and a trash file, since undoing
                // needs both.
                if (kept.path.startsWith(u'/') && !kept.trashed.filePath.isEmpty())
                    batch.files.append(kept);
            }
        }
        // A record with no header that can be believed is left out whole.
        if (started)
            batches.append(batch);
    }
    // Latest start first; two batches started at the same moment are ordered by id, higher first.
    std::sort(batches.begin(), batches.end(), [](const KeptBatch& first, const KeptBatch& second) {
        return first.started != second.started ? first.started > second.started : first.id > second.id;
    });
    return batches;
}

const KeptBatch* LastBatchToUndo(const QList<KeptBatch>& batches)
{
    for (const KeptBatch& batch : batches) {
        // Passes over batches already taken back and takings back that did not finish; the pointer
        // is into `batches` and lasts as long as that list is left unchanged.
        if (!batch.undoneBy.isEmpty() || (!batch.undoes.isEmpty() && !batch.finished))
            continue;
        return &batch;
    }
    return nullptr;
}
