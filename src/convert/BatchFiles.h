// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/FileIdentity.h"

#include <QHash>
#include <QPair>
#include <QSet>
#include <QString>

// What a batch knows of all its files at once, so that each file is converted once and no
// result lands on another of the batch's inputs or on an earlier result of the same batch.
// The inputs are recorded as the batch starts, before any result has replaced one of them.
class BatchFiles {
public:
    // Records list entry `index`, whose text is `path`.
    void AddInput(int index, const QString& path);
    // The text of the first entry before `index` that is the same file as entry `index` (listed
    // again, through another path or through a link); empty when there is none.
    QString EarlierEntryOfSameFile(int index) const;
    // True when the file at `path` is one of the batch's inputs.
    bool IsInput(const QString& path) const;
    // The names that the batch's results have taken or will take.
    const QSet<QString>& Claimed() const { return claimed_; }
    void Claim(const QString& path) { claimed_.insert(path); }

private:
    using FileKey = QPair<quint64, quint64>;  // device and inode
    QHash<int, FileKey> keyOfEntry_;
    QHash<FileKey, QPair<int, QString>> firstEntry_;  // the lowest entry index of each file, and its text
    QSet<QString> claimed_;
};
