// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/FoldedNames.h"

#include "batch/WorkingFiles.h"
#include "platform/CaseFolding.h"
#include "platform/NativeNames.h"
#include "platform/PathUtils.h"

#include <QDir>

#include <cstdlib>

namespace {
// The folder of `path` as one text however it was written (".", "..", links, doubled
// separators), read by its exact bytes; a folder not made yet as the path's clean absolute form.
QString CanonicalFolder(const QString& path)
{
    const QString folder = FolderOfPath(path);
    char* const resolved = realpath(EncodeNativeName(folder.isEmpty() ? QStringLiteral(".") : folder).constData(), nullptr);
    if (!resolved)
        return QDir::cleanPath(QDir(folder).absolutePath());
    const QString canonical = DecodeNativeName(resolved);
    std::free(resolved);
    return canonical;
}

QString FoldedKey(const QString& folder, const QString& name)
{
    return folder.toCaseFolded() + u'/' + name.toCaseFolded();
}
}  // namespace

// A folder this user cannot write holds none of the batch's results, so no two of them can
// meet there; its names are taken as they are spelt.
bool CaseFoldingFolders::FoldsCase(const QString& folder)
{
    const auto known = folds_.constFind(folder);
    if (known != folds_.cend())
        return *known;
    const bool folds = FolderFoldsCase(folder, CaseProbeName()).value_or(false);
    folds_.insert(folder, folds);
    return folds;
}

bool CaseFoldingFolders::SameFolder(const QString& folder, const QString& other)
{
    if (folder == other)
        return true;
    const QPair<QString, QString> pair{folder, other};
    const auto known = same_.constFind(pair);
    if (known != same_.cend())
        return *known;
    const bool same = FoldersAreOne(folder, other, CaseProbeName()).value_or(false);
    same_.insert(pair, same);
    return same;
}

void NameSet::Insert(const QString& path)
{
    const QString folder = CanonicalFolder(path);
    const QString name = FileNameOfPath(path);
    names_[FoldedKey(folder, name)].append({folder, name, path});
}

QString NameSet::Find(const QString& path) const
{
    const QString folder = CanonicalFolder(path);
    const QString name = FileNameOfPath(path);
    const QList<Name> alike = names_.value(FoldedKey(folder, name));
    for (const Name& each : alike) {
        if ((each.name == name || folders_.FoldsCase(folder)) && folders_.SameFolder(each.folder, folder))
            return each.path;
    }
    return {};
}
