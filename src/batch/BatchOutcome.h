// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "batch/FileOutcome.h"

#include <QList>
#include <QString>
#include <QStringList>

// The one tally of a batch: what became of every file, each with its reasons. Files are added
// in the order they finish; a front end reads them in the order of the list.
class BatchOutcome {
public:
    // What became of one file.
    struct File {
        int listIndex;
        QString inputPath;
        FileOutcome outcome;
    };
    // One file of a kind, and why.
    struct Entry {
        int listIndex;
        QString inputPath;
        QString reason;
    };

    // What became of list entry `listIndex`, whose text is `inputPath`. A front end that leaves
    // files out before the batch adds them as entry 0: they come before the list's own.
    void Add(int listIndex, const QString& inputPath, const FileOutcome& outcome);

    // Every file, in list order.
    QList<File> Files() const;
    // Where the converted files' results stand, in list order.
    QStringList ResultPaths() const;
    // The files that were not converted; no result of them stands under their output names.
    QList<Entry> Failures() const;
    // The problems around converted files, one entry each; a file may have several.
    QList<Entry> Warnings() const;
    // The files left as they are because they were converted already.
    QList<Entry> Skipped() const;
    int ConvertedCount() const;
    int FailedCount() const { return Count(FileOutcome::Kind::Failed); }
    int WithProblemCount() const;
    int SkippedCount() const { return Count(FileOutcome::Kind::Skipped); }

private:
    int Count(FileOutcome::Kind kind) const;
    QList<Entry> ReasonsOf(FileOutcome::Kind kind) const;

    QList<File> files_;
};
