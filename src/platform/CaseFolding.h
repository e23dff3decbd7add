// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

// Whether the file system finds a name of `folder` in any letter case, as exFAT, FAT and NTFS
// disks and ext4 folders with casefold do: a file named `probeName` (which holds letters) is
// made there, looked up with its letters' case swapped, and removed at once. The file system
// is asked, since the kind of disk does not tell: the same NTFS disk folds case or not by how it
// is mounted. Nothing when the probe could not be made (a folder this user may not write).
std::optional<bool> FolderFoldsCase(const QString& folder, const QString& probeName);
