// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "batch/RecordSeal.h"
#include "platform/ProcessIdentity.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// The choices that make a result what it is: the same file converted with other choices is
// another result.
struct ConversionChoices {
    int bass = 0;
    int treble = 0;
    QString bitrate;  // the bit-rate choice as the user made it

    bool operator==(const ConversionChoices&) const = default;
};

// What the records of batches say of a file's present content, for a batch with given choices.
enum class RecordedAs {
    Nothing,              // no batch with these choices met it: it may be converted
    Input,                // a batch with these choices read it and has not replaced it yet
    InterruptedResult,    // a batch with these choices that was interrupted wrote it
    RunningResult,        // a batch with these choices that runs (or ran beside this one) wrote it
    ChangedSince,         // a batch with these choices replaced the file at its path; it changed since
};

// The per-user record of the results that batches put in place of their inputs. Each batch
// writes one record, through to the disk, before any result replaces its input; a line for each
// result tells the file's path and the content (a strong hash) of the input and of the result,
// before the result takes the input's name. So a batch run again after an interruption (the
// program killed, the computer switched off, the stick pulled out) knows the files it finished
// by what they hold, whatever their inode or the disk's name after a remount, and two batches
// that run at once know each other's work. A batch that ends marks its record closed; a closed
// record counts only for the batches that ran beside it, and goes once none does. Lines that
// are damaged or were not written here are not believed, and are told.
class BatchJournal {
public:
    // The records in `folder` (by default $XDG_STATE_HOME/brevanto).
    explicit BatchJournal(QString folder = DefaultFolder());
    ~BatchJournal();
    BatchJournal(const BatchJournal&) = delete;
    BatchJournal& operator=(const BatchJournal&) = delete;

    static QString DefaultFolder();
    const QString& Folder() const { return folder_; }
    // The lock file through which runs claim the files they replace.
    QString ClaimsFile() const { return folder_ + QStringLiteral("/files.lock"); }

    // Makes this batch's record, written through to the disk; returns why it could not, else an
    // empty text. No result replaces its input before this has succeeded.
    QString Open();
    // What the records say of the file at `path` that holds `content` now.
    RecordedAs Look(const QString& path, const QByteArray& content, const ConversionChoices& choices);
    // Records, through to the disk, that `result` is about to replace `input` at `path`.
    // Returns why it could not, else an empty text. Files saved at once on worker threads record
    // one after the other.
    QString Record(const QString& path, const QByteArray& input, const QByteArray& result,
                   const ConversionChoices& choices);
    // The batch has run to its end, having met the files at `paths`: its record is closed, and
    // every interrupted batch's record that speaks only of those files goes.
    void Close(const QSet<QString>& paths);
    // The batch stopped before its end: its record stays, as an interrupted batch's does.
    void Stop();
    // The record lines that were not believed since the last call, each as "line N of FILE".
    QStringList TakeIgnoredLines();

private:
    struct Entry {
        QString path;
        QByteArray input;
        QByteArray result;
        ConversionChoices choices;
    };
    // One batch's record as read so far.
    struct Source {
        RunIdentity writer;
        qint64 readBytes = 0;
        int readLines = 0;
        std::optional<qint64> startedMs;
        std::optional<qint64> closedMs;
        QList<Entry> entries;
    };

    void Refresh();
    void ReadMore(const QString& name, Source& source);
    bool Counts(const Source& source) const;
    bool WasInterrupted(const QString& name, const Source& source) const;
    bool IsLive(const QString& name, const Source& source) const;
    void RemoveUnneededRecords();

    QString folder_;
    QString ownName_;
    RecordSeal seal_;
    qint64 startedMs_ = 0;
    bool opened_ = false;
    QMutex mutex_;
    QHash<QString, Source> sources_;
    QStringList ignored_;
};
