// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/FileIdentity.h"

#include <QList>
#include <QMutex>
#include <QSet>
#include <QString>

// The choices that make a result what it is: the same file converted with other choices is
// another result.
struct ConversionChoices {
    int bass = 0;
    int treble = 0;
    QString bitrate;  // the bit-rate choice as the user made it

    bool operator==(const ConversionChoices&) const = default;
};

// The per-user record of the results that a batch has put in place of their inputs, written
// through to the disk before each result takes its input's name. A batch that runs to its end
// removes its record; the record of a batch that was interrupted (the program killed or closed,
// the batch stopped) lets a later batch with the same choices skip the files that were already
// finished, where it would otherwise change them a second time. A record that is lost or damaged
// can only make a finished file be converted again.
class BatchJournal {
public:
    // Reads what interrupted batches left in `folder` (by default $XDG_STATE_HOME/brevanto).
    explicit BatchJournal(QString folder = DefaultFolder());

    static QString DefaultFolder();

    // True when the file at `path` is still exactly a result that an interrupted batch saved
    // there with `choices`.
    bool HoldsResultAt(const QString& path, const ConversionChoices& choices) const;
    // Records, through to the disk, that `result` is about to take the name `path` with
    // `choices`. Returns why it could not, else an empty text. Files saved at once on worker
    // threads record one after the other.
    QString Record(const QString& path, const FileIdentity& result, const ConversionChoices& choices);
    // The batch has run to its end, having met the files at `paths`: its own record goes, and so
    // does every interrupted batch's record that speaks only of those files.
    void Close(const QSet<QString>& paths);

private:
    struct Entry {
        QString path;
        FileIdentity result;
        ConversionChoices choices;
    };
    struct Earlier {
        QString file;
        QList<Entry> entries;
    };

    QString folder_;
    QString ownFile_;
    QMutex recording_;
    QList<Earlier> earlier_;
};
