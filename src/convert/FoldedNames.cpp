// SPDX-License-Identifier: GPL-3.0-or-later
#include "convert/FoldedNames.h"

#include "convert/WorkingFiles.h"
#include "platform/CaseFolding.h"
#include "platform/PathUtils.h"

#include <QDir>

namespace {
// The folder of `path` as one text however it was written (".", "..", links, doubled
// separators); a folder not made yet as the path's clean absolute form.
QString CanonicalFolder(const QString& path)
{
    const QDir folder(FolderOfPath(path));
    const QString canonical = folder.canonicalPath();
    return canonical.isEmpty() ? QDir::cleanPath(folder.absolutePath()) : canonical;
}
}  // namespace

bool CaseFoldingFolders::FoldsCase(const QString& folder)
{
    const auto known = folds_.constFind(folder);
    if (known != folds_.cend())
        return *known;
    // A folder this user cannot write holds none of the batch's results, so no two of them
    // can meet there; its names are taken as they are spelt.
    const bool folds = FolderFoldsCase(folder, CaseProbeName()).value_or(false);
    folds_.insert(folder, folds);
    return folds;
}

void NameSet::Insert(const QString& path)
{
    const QString folder = CanonicalFolder(path);
    const QString name = FileNameOfPath(path);
    names_[folder + u'/' + name.toCaseFolded()].append({folder + u'/' + name, path});
}

QString NameSet::Find(const QString& path) const
{
    const QString folder = CanonicalFolder(path);
    const QString name = FileNameOfPath(path);
    const QList<Name> alike = names_.value(folder + u'/' + name.toCaseFolded());
    for (const Name& each : alike) {
        if (each.exact == folder + u'/' + name || folders_.FoldsCase(folder))
            return each.path;
    }
    return {};
}
