// SPDX-License-Identifier: GPL-3.0-or-later
#include "convert/BatchJournal.h"

#include "platform/DurableFiles.h"
#include "platform/ProcessIdentity.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QRegularExpression>

#include <algorithm>
#include <unistd.h>

namespace {
// Record files are named journal-<process>-<batch>.jsonl; the counter gives each batch of one
// program its own file.
const QString Prefix = QStringLiteral("journal-");
const QString Suffix = QStringLiteral(".jsonl");
int batchesInThisProgram = 0;

QJsonObject ToJson(const QString& path, const FileIdentity& result, const ConversionChoices& choices)
{
    // Identity numbers are stored as strings, since a JSON number is a double and cannot hold
    // every 64-bit value exactly.
    return {{QStringLiteral("path"), path},
            {QStringLiteral("device"), QString::number(result.device)},
            {QStringLiteral("inode"), QString::number(result.inode)},
            {QStringLiteral("size"), QString::number(result.size)},
            {QStringLiteral("modifiedNs"), QString::number(result.modifiedNs)},
            {QStringLiteral("bass"), choices.bass},
            {QStringLiteral("treble"), choices.treble},
            {QStringLiteral("bitrate"), choices.bitrate}};
}

// A line cut short by a crash, or damaged otherwise, gives nothing.
std::optional<FileIdentity> IdentityIn(const QJsonObject& object)
{
    // A missing or non-numeric field fails its conversion and leaves its flag false; the fifth
    // member is left 0.
    bool ok[4] = {};
    const FileIdentity identity{object.value(QStringLiteral("device")).toString().toULongLong(&ok[0]),
                                object.value(QStringLiteral("inode")).toString().toULongLong(&ok[1]),
                                object.value(QStringLiteral("size")).toString().toLongLong(&ok[2]),
                                object.value(QStringLiteral("modifiedNs")).toString().toLongLong(&ok[3]), 0};
    if (!std::all_of(std::begin(ok), std::end(ok), [](bool good) { return good; }))
        return std::nullopt;
    return identity;
}

// The program that wrote a record, from its name "journal-<process>-<batch>.jsonl".
qint64 WriterOf(const QString& name)
{
    // For "journal-1234-2.jsonl" the capture gives 1234; any name not of that form gives 0.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(Prefix) + QStringLiteral("(\\d+)-\\d+") + QRegularExpression::escape(Suffix)));
    const QRegularExpressionMatch match = pattern.match(name);
    return match.hasMatch() ? match.captured(1).toLongLong() : 0;
}
}  // namespace

QString BatchJournal::DefaultFolder()
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    // An unset or relative XDG_STATE_HOME falls back to ~/.local/state, as the XDG base directory
    // rules ask.
    if (!state.startsWith(u'/'))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/brevanto");
}

BatchJournal::BatchJournal(QString folder) : folder_(std::move(folder))
{
    // The own file is only named here; Record creates it with its first line.
    ownFile_ = folder_ + u'/' + Prefix + QString::number(OwnProcessId()) + u'-' + QString::number(++batchesInThisProgram)
               + Suffix;
    const QDir dir(folder_);
    for (const QString& name : dir.entryList({Prefix + u'*' + Suffix}, QDir::Files)) {
        // Records written by this same program are read as well; a name that gives no writer is
        // passed over.
        const qint64 writer = WriterOf(name);
        // A batch of another program that still runs is not interrupted; its record is its own.
        if (writer == 0 || (writer != OwnProcessId() && !ProgramHasEnded(writer)))
            continue;
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        Earlier earlier{file.fileName(), {}};
        // The empty piece after a final newline, and any damaged line, parse to no identity and
        // are skipped.
        for (const QByteArray& line : file.readAll().split('\n')) {
            const QJsonObject object = QJsonDocument::fromJson(line).object();
            const std::optional<FileIdentity> result = IdentityIn(object);
            if (!result)
                continue;
            earlier.entries.append({object.value(QStringLiteral("path")).toString(), *result,
                                    {object.value(QStringLiteral("bass")).toInt(),
                                     object.value(QStringLiteral("treble")).toInt(),
                                     object.value(QStringLiteral("bitrate")).toString()}});
        }
        earlier_.append(earlier);
    }
}

bool BatchJournal::HoldsResultAt(const QString& path, const ConversionChoices& choices) const
{
    // A path that cannot be identified now holds no earlier result.
    const std::optional<FileIdentity> now = IdentityOf(path);
    if (!now)
        return false;
    // A match needs the same path, the same choices and a file still the same version as the one
    // recorded.
    for (const Earlier& earlier : earlier_)
        for (const Entry& entry : earlier.entries)
            if (entry.path == path && entry.choices == choices && entry.result.IsSameVersion(*now))
                return true;
    return false;
}

QString BatchJournal::Record(const QString& path, const FileIdentity& result, const ConversionChoices& choices)
{
    // The lock keeps lines written through this journal from interleaving in its one file.
    const QMutexLocker lock(&recording_);
    const bool isNew = !QFile::exists(ownFile_);
    if (isNew && !QDir().mkpath(folder_))
        return QStringLiteral("the folder %1 cannot be made").arg(folder_);
    QFile file(ownFile_);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return file.errorString();
    const QByteArray line = QJsonDocument(ToJson(path, result, choices)).toJson(QJsonDocument::Compact) + '\n';
    // Each line is flushed and synced before success is returned, so a recorded result survives a
    // crash.
    if (file.write(line) != line.size() || !file.flush())
        return file.errorString();
    if (fsync(file.handle()) != 0)
        return qt_error_string(errno);
    // The first line also syncs the folder, so the new file's name reaches the disk; an error text
    // is returned, empty on success.
    return isNew ? SyncFolderToDisk(folder_) : QString();
}

void BatchJournal::Close(const QSet<QString>& paths)
{
    QFile::remove(ownFile_);
    // An earlier record is removed only when every path in it was met: with a and b recorded and
    // only a met, it stays; one with no readable entry is removed.
    for (const Earlier& earlier : earlier_)
        if (std::all_of(earlier.entries.cbegin(), earlier.entries.cend(),
                        [&](const Entry& entry) { return paths.contains(entry.path); }))
            QFile::remove(earlier.file);
}
