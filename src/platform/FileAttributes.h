// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The attribute bits that the folder scan and the drop handler test, worked out from what
// the file system offers: directory for folders, hidden for names beginning with ".",
// archive for every regular file, reparse point for symbolic links. Nothing is ever marked
// system, and nothing read-only: whether the user may write a file must not decide whether
// a dot file is listed.
namespace FileAttribute {
constexpr int Hidden = 2;
constexpr int System = 4;
constexpr int Directory = 16;
constexpr int Archive = 32;
constexpr int ReparsePoint = 1024;

// A hidden system folder, with or without a reparse point: never scanned unless it is the root.
constexpr int HiddenSystemFolder = Hidden | System | Directory;
constexpr int HiddenSystemFolderLink = HiddenSystemFolder | ReparsePoint;
// A hidden file and nothing else but archive: never listed.
constexpr int HiddenArchiveFile = Hidden | Archive;
}  // namespace FileAttribute

// The attributes of the file or folder at `path` (a trailing "/" is allowed); throws
// ApplicationError when nothing is there.
int AttributesOf(const QString& path);
