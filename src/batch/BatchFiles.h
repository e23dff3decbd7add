// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "batch/FoldedNames.h"
#include "platform/FileIdentity.h"

#include <QHash>
#include <QPair>
#include <QString>

// What a batch knows of all its files at once, so that each file is converted once and no
// result lands on another of the batch's inputs or on an earlier result of the same batch.
// The inputs are recorded as the batch starts, before any result has replaced one of them.
// A file is one file by its device and inode, and by its name in a folder that folds case
// (where each spelling of a name may get an inode number of its own).
class BatchFiles {
public:
    BatchFiles() = default;
    BatchFiles(const BatchFiles&) = delete;
    BatchFiles& operator=(const BatchFiles&) = delete;

    // Records list entry `index`, whose text is `path`.
    void AddInput(int index, const QString& path);
    // The text of the first entry before `index` that is the same file as entry `index` (listed
    // again, through another path or through a link); empty when there is none.
    QString EarlierEntryOfSameFile(int index) const;
    // True when the file at `path` is one of the batch's inputs.
    bool IsInput(const QString& path) const;
    // True when a result of the batch has taken or will take the name `path`.
    bool IsClaimed(const QString& path) const { return claimed_.Contains(path); }
    void Claim(const QString& path) { claimed_.Insert(path); }

private:
    using FileKey = QPair<quint64, quint64>;  // device and inode
    QHash<int, FileKey> keyOfEntry_;
    QHash<FileKey, QPair<int, QString>> firstEntry_;  // the lowest entry index of each file, and its text
    CaseFoldingFolders folders_;
    NameSet inputNames_{folders_};
    QHash<int, QString> earlierByName_;  // the text of the first entry before each that names its file
    NameSet claimed_{folders_};
};
