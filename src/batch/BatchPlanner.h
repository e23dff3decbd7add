// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "batch/BatchFiles.h"
#include "batch/ConversionRequest.h"
#include "batch/WorkingFiles.h"

#include <QString>
#include <QStringList>

#include <functional>

// The names of one listed file's conversion, before anything is written.
struct FilePlan {
    QString inputPath;
    // The file that is read: the entry's file, or the file its link leads to when the result
    // replaces it.
    QString sourcePath;
    QString resultFolder;
    // The name the result takes; when it replaces its input, the numbered name it is kept
    // under should the input not be replaceable.
    QString outputPath;
    QString workingResult;  // where sox writes the result
    bool replacesInput = false;
    // The output name holds an older file, not one of the batch's, which the result replaces.
    bool replacesOlderFile = false;
    // What the user should know of the result once it is saved (another name took its place,
    // the input has other names that keep the original).
    QStringList problems;
};

// Works out the names of a batch's files, one after the other in the order they start, so
// that no result lands on another input or on another result of the batch. The batch and its
// dry run both ask here, so they cannot differ.
class BatchPlanner {
public:
    // Records the request's files as they are before any result has replaced one of them.
    explicit BatchPlanner(const ConversionRequest& request);

    // The text of the first entry before `index` that is the same file as `inputPath`, entry
    // `index`; empty when there is none.
    QString EarlierEntryOfSameFile(int index) const { return files_.EarlierEntryOfSameFile(index); }
    // The names of entry `index`, read as `inputPath`; claims its result's name for it.
    FilePlan Plan(int index, const QString& inputPath);

private:
    void ChooseResultName(FilePlan& plan, const QString& earlier);
    std::function<bool(const QString&)> IsClaimed() const;

    const ConversionRequest& request_;
    BatchFiles files_;
    WorkingNames workingNames_;
};
