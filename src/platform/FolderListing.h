// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// One read of a folder: the names of its files and of its sub-folders (symbolic links
// count as what they point at), each sorted by name without regard to letter case, the
// order users expect from a folder listing. A listing that fails keeps what it read so far.
struct FolderListing {
    enum class Failure { None, PermissionDenied, PathNotFound, Other };

    QStringList files;
    QStringList folders;
    Failure failure = Failure::None;
};

FolderListing ListFolder(const QString& folder);
