// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/ResultRecord.h"

#include "platform/ContentHash.h"
#include "platform/DurableFiles.h"
#include "platform/NativeNames.h"
#include "platform/PathUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QSet>
#include <QtConcurrent/QtConcurrentMap>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <functional>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Also the name given to the seal, so Sealed and Opened always work under the same name for this
// record's lines.
const QString RecordName = QStringLiteral("results");
// LineOf writes, and Read reads back, exactly these keys of the sealed JSON object.
const QString InputKey = QStringLiteral("input");
const QString BassKey = QStringLiteral("bass");
const QString TrebleKey = QStringLiteral("treble");
const QString BitrateKey = QStringLiteral("bitrate");
const QString ResultKey = QStringLiteral("result");
const QString ContentKey = QStringLiteral("content");

// The same folder, as the file system decides; the same text when neither can be looked at.
bool IsSameFolder(const QString& folder, const QString& other)
{
    // Compares device and inode; if either stat fails it compares cleaned text instead, so
    // "a/b/../c" equals "a/c".
    struct stat first {}, second {};
    if (stat(EncodeNativeName(folder).constData(), &first) != 0 || stat(EncodeNativeName(other).constData(), &second) != 0)
        return QDir::cleanPath(folder) == QDir::cleanPath(other);
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// Holds the record's lock file locked while it lives, so that runs at once write one by one.
class RecordLock {
public:
    // The lock file is created if missing, readable and writable only by its owner, and O_CLOEXEC
    // keeps it out of started programs.
    explicit RecordLock(const QString& path)
        : descriptor_(open(EncodeNativeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR))
    {
        // flock is retried only when a signal interrupted it; if open failed, no lock is taken and
        // the caller goes on.
        if (descriptor_ >= 0)
            while (flock(descriptor_, LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    ~RecordLock()
    {
        // Closing the descriptor releases the flock.
        if (descriptor_ >= 0)
            close(descriptor_);
    }
    RecordLock(const RecordLock&) = delete;
    RecordLock& operator=(const RecordLock&) = delete;

private:
    int descriptor_;
};
}  // namespace

ResultRecord::ResultRecord(QString folder) : folder_(std::move(folder)), seal_(folder_) {}

QList<ResultRecord::Entry> ResultRecord::Read()
{
    QFile file(folder_ + u'/' + RecordName);
    // A missing or unreadable record reads as empty.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> lines;
    while (!file.atEnd())
        lines.append(file.readLine());
    // Lines read before are not checked again when the record is written; new ones are checked
    // on every core, since a long record holds up the start of a run.
    const QList<std::optional<Entry>> opened =
        QtConcurrent::blockingMapped(lines, [this](const QByteArray& line) -> std::optional<Entry> {
            // The cache is only read here, from several threads at once; it is filled in the
            // serial loop after blockingMapped has returned.
            if (const auto known = opened_.constFind(line); known != opened_.cend())
                return *known;
            // A line whose seal does not open yields nullopt and is left out.
            const std::optional<QJsonObject> object = seal_.Opened(RecordName, line);
            if (!object)
                return std::nullopt;
            // A last line read without a newline gets one, so that Save can join kept lines back
            // to back and keep one entry a line.
            return Entry{object->value(InputKey).toString().toLatin1(),
                         {object->value(BassKey).toInt(), object->value(TrebleKey).toInt(),
                          object->value(BitrateKey).toString()},
                         object->value(ResultKey).toString(),
                         object->value(ContentKey).toString().toLatin1(),
                         line.endsWith('\n') ? line : line + '\n'};
        });
    QList<Entry> entries;
    // blockingMapped keeps input order, so opened.at(i) belongs to lines.at(i) and entries stay
    // latest last.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!opened.at(i))
            continue;
        entries.append(*opened.at(i));
        opened_.insert(lines.at(i), entries.last());
    }
    return entries;
}

QString ResultRecord::EarlierResult(const QByteArray& input, const ConversionChoices& choices, const QString& resultFolder)
{
    // The record is read once, on the first call; entries added afterwards are not seen here.
    if (!read_) {
        entries_ = Read();
        read_ = true;
        QSet<QString> seen;
        for (qsizetype i = entries_.size() - 1; i >= 0; --i) {
            const Entry& entry = entries_.at(i);
            if (!seen.contains(entry.resultPath)) {
                seen.insert(entry.resultPath);
                latestByInput_.insert(entry.input, i);
            }
        }
    }
    QList<qsizetype> lines = latestByInput_.values(input);
    // Latest lines are tried first, so the newest matching result is returned.
    std::sort(lines.begin(), lines.end(), std::greater<>());
    for (const qsizetype i : std::as_const(lines)) {
        const Entry& entry = entries_.at(i);
        if (!(entry.choices == choices) || !IsSameFolder(FolderOfPath(entry.resultPath), resultFolder))
            continue;
        // An unreadable result gives nullopt, which never equals the recorded hash, so it is
        // passed over.
        if (ContentHashOf(entry.resultPath) == std::optional<QByteArray>(entry.result))
            return entry.resultPath;
    }
    return {};
}

void ResultRecord::Add(const QByteArray& input, const ConversionChoices& choices, const QString& resultPath)
{
    // An empty hash means what the input holds is not known, so nothing is recorded for it.
    if (input.isEmpty())
        return;
    // Stored as an absolute path so later runs compare the same text. added_ and addedResults_
    // grow together, so index i matches in both.
    added_.append({input, choices, QFileInfo(resultPath).absoluteFilePath(), {}, {}});
    addedResults_.append(QtConcurrent::run([resultPath] { return ContentHashOf(resultPath); }));
}

QByteArray ResultRecord::LineOf(const Entry& entry) const
{
    return seal_.Sealed(RecordName, {{InputKey, QString::fromLatin1(entry.input)},
                                     {BassKey, entry.choices.bass},
                                     {TrebleKey, entry.choices.treble},
                                     {BitrateKey, entry.choices.bitrate},
                                     {ResultKey, entry.resultPath},
                                     {ContentKey, QString::fromLatin1(entry.result)}});
}

QString ResultRecord::Save()
{
    // A result that cannot be read is not recorded.
    QList<Entry> added;
    for (qsizetype i = 0; i < added_.size(); ++i)
        if (const std::optional<QByteArray> result = addedResults_[i].result()) {
            added.append(added_.at(i));
            added.last().result = *result;
        }
    // Cleared before anything can fail, so a failed Save does not keep these entries for another
    // call.
    added_.clear();
    addedResults_.clear();
    if (added.isEmpty())
        return {};
    if (!QDir().mkpath(folder_))
        return QStringLiteral("its folder %1 cannot be made").arg(folder_);
    if (const QString error = seal_.MakeKey(); !error.isEmpty())
        return error;
    // Held until return, across the read, the write and the rename, so two runs cannot drop each
    // other's lines.
    const RecordLock lock(folder_ + QStringLiteral("/results.lock"));
    // The lines of results that still stand and were not replaced since, then the new ones.
    QList<Entry> kept;
    QSet<QString> replaced;
    for (const Entry& entry : std::as_const(added))
        replaced.insert(entry.resultPath);
    // Read again under the lock, because other runs may have written since EarlierResult read.
    // Walking back, a line is kept only if no later or added line has its path and its file still
    // exists. For lines x, y, x2, where x2 has x's path, x is dropped.
    const QList<Entry> earlier = Read();
    for (qsizetype i = earlier.size() - 1; i >= 0; --i) {
        const Entry& entry = earlier.at(i);
        if (!replaced.contains(entry.resultPath) && QFileInfo::exists(entry.resultPath))
            kept.prepend(entry);
        replaced.insert(entry.resultPath);
    }
    QByteArray contents;
    for (const Entry& entry : std::as_const(kept))
        contents += entry.line;
    for (const Entry& entry : std::as_const(added))
        contents += LineOf(entry);
    const QString path = folder_ + u'/' + RecordName;
    // Written to a draft, synced and renamed over, so readers see either the old record or the
    // whole new one.
    const QString draft = path + QStringLiteral(".new");
    QFile file(draft);
    // The draft is made readable and writable by its owner only before any content is written.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner)
        || file.write(contents) != contents.size() || !file.flush())
        return file.errorString();
    file.close();
    QString error = SyncFileToDisk(draft);
    if (error.isEmpty())
        error = RenameOver(draft, path);
    if (!error.isEmpty()) {
        // On a failed sync or rename the draft is removed and the record is left as it was.
        QFile::remove(draft);
        return error;
    }
    return {};
}
