// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

// What a batch knows of its folders' names: which folders find a name in any letter case, and
// which two folder paths that differ in letter case alone are one folder. Each question is
// asked of the file system once for the batch, and only when two of the batch's names meet it.
class CaseFoldingFolders {
public:
    // The folders are canonical folder paths.
    bool FoldsCase(const QString& folder);
    bool SameFolder(const QString& folder, const QString& other);

private:
    QHash<QString, bool> folds_;
    QHash<QPair<QString, QString>, bool> same_;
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
        QString folder;  // canonical
        QString name;    // as spelt
        QString path;    // as inserted
    };

    CaseFoldingFolders& folders_;
    QHash<QString, QList<Name>> names_;  // by folder and name, both case-folded
};
