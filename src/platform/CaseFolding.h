// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

// What a folder's file system makes of names, found by trying: a file named `probeName` (which
// holds letters) is made in `folder`, looked up, and removed at once. The file system is asked,
// since the kind of disk does not tell: the same NTFS disk folds case or not by how it is
// mounted, and exFAT through FUSE gives each spelling of a name an inode number of its own.
// Nothing when the probe could not be made (a folder this user may not write).

// Whether a name in `folder` is found in any letter case, as on exFAT, FAT and NTFS disks and
// in ext4 folders with casefold.
std::optional<bool> FolderFoldsCase(const QString& folder, const QString& probeName);

// Whether `other` is the folder `folder`, spelt another way.
std::optional<bool> FoldersAreOne(const QString& folder, const QString& other, const QString& probeName);
