// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "batch/FileOutcome.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

// The one tally of a batch: which files converted, which failed, which converted with a
// problem and which were left as they are on purpose, each with its reason. Files are added
// in the order they finish; a front end reads them in the order of the list.
class BatchOutcome {
public:
    // One file of a kind, and why.
    struct Entry {
        int listIndex;
        QString inputPath;
        QString reason;
    };

    // What became of list entry `listIndex`, whose text is `inputPath`.
    void Add(int listIndex, const QString& inputPath, const FileOutcome& outcome);

    int ConvertedCount() const { return int(converted_.size()); }
    // Where the converted files' results stand, in the order of the list.
    QStringList ResultPaths() const { return converted_.values(); }
    // The files that were not converted; no result of them stands under their output names.
    QList<Entry> Failures() const { return InListOrder(failures_); }
    // The problems around converted files, one entry each; a file may have several.
    QList<Entry> Warnings() const { return InListOrder(warnings_); }
    // The files left as they are because they were converted already.
    QList<Entry> Skipped() const { return InListOrder(skipped_); }
    int FailedCount() const { return int(failures_.size()); }
    int WithProblemCount() const { return FilesIn(warnings_); }
    int SkippedCount() const { return FilesIn(skipped_); }

private:
    static QList<Entry> InListOrder(QList<Entry> entries);
    static int FilesIn(const QList<Entry>& entries);

    QMap<int, QString> converted_;  // list index, result path
    QList<Entry> failures_;
    QList<Entry> warnings_;
    QList<Entry> skipped_;
};
