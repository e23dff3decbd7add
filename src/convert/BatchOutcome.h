// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Dialogs.h"
#include "convert/FileOutcome.h"

#include <QList>
#include <QSet>
#include <QString>

// What became of a batch's files, for the closing message: "Done." alone when every file
// converted cleanly; else a line that counts (under a warning icon when a file failed or had a
// problem), with the files concerned beneath it (each by its name, then its folder, and the
// reason in plain words; not converted, converted with a problem, not converted again), in the
// order of the list whatever order the files finished in.
class BatchOutcome {
public:
    // What became of list entry `listIndex`, whose text is `inputPath`.
    void Add(int listIndex, const QString& inputPath, const FileOutcome& outcome);
    // The first line of the closing message of a batch of `fileCount` files; `stopped` when the
    // user stopped it before its end.
    QString Summary(int fileCount, bool stopped) const;
    // The files concerned, under a heading for each kind; empty when there are none.
    QString Details() const;
    // Shows the closing message: a plain box for "Done.", else a warning with the details. With
    // an `action`, the box offers it too; true when the user chose it.
    bool ShowClosingMessage(Dialogs& dialogs, const QString& title, int fileCount, bool stopped,
                            const QString& action = {}) const;

private:
    // The file was converted; a problem around it may follow.
    void AddConverted(int listIndex);
    // The file was not converted; no result of it stands under its output name.
    void AddFailure(int listIndex, const QString& inputPath, const QString& reason);
    // The file was converted, but something around it went wrong.
    void AddWarning(int listIndex, const QString& inputPath, const QString& reason);
    // The file was left as it is on purpose: it was converted already.
    void AddSkipped(int listIndex, const QString& inputPath, const QString& reason);

    struct Entry {
        int listIndex;
        QString inputPath;
        QString reason;
    };
    static QString Section(const QString& heading, const QList<Entry>& entries);
    static int FilesIn(const QList<Entry>& entries);

    QSet<int> converted_;
    QList<Entry> failures_;
    QList<Entry> warnings_;
    QList<Entry> skipped_;
};

// What sox gave as the reason on its first "FAIL" line, or the empty text when it printed none.
// sox prints one when a write fails, and may still end with exit code 0.
QString SoxFailLine(const QByteArray& errorOutput);

// A tool's error output cut down to one line of reasonable length for the closing message.
QString ShortReason(const QByteArray& errorOutput, int exitCode);
