// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QList>
#include <QString>

// Which folders of a batch find a name in any letter case. Each folder is asked once for the
// batch, and only when two of the batch's names in it differ in letter case alone.
class CaseFoldingFolders {
public:
    // `folder` is a canonical folder path.
    bool FoldsCase(const QString& folder);

private:
    QHash<QString, bool> folds_;
};

// Paths, where two are one name when they are spelt alike in one folder or, in a folder that
// folds case, alike but for letter case: on such a disk they are one file, though its inode
// numbers may differ by spelling.
class NameSet {
public:
    explicit NameSet(CaseFoldingFolders& folders) : folders_(folders) {}
    void Insert(const QString& path);
    // The first path inserted that is one name with `path`; empty when there is none.
    QString Find(const QString& path) const;
    bool Contains(const QString& path) const { return !Find(path).isEmpty(); }

private:
    struct Name {
        QString exact;  // the canonical folder and the name as spelt
        QString path;   // as inserted
    };

    CaseFoldingFolders& folders_;
    QHash<QString, QList<Name>> names_;  // by canonical folder and case-folded name
};
