// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

// The steps that let a finished result take a name the user sees without ever leaving a
// half-written or unplayable file there. Each returns the system's reason when it fails,
// else an empty text.

// Writes the file's data through to the disk.
QString SyncFileToDisk(const QString& path);

// Appends `line` to the file at `path` (opened with `extraFlags` besides; made with mode 0600
// when they create it) in one write, and writes it through to the disk: a program killed
// meanwhile leaves the whole line or none of it. The system's reason on failure, else empty.
QString AppendLineDurably(const QString& path, const QByteArray& line, int extraFlags = 0);

// Writes the folder's entries (a rename into it) through to the disk.
QString SyncFolderToDisk(const QString& folder);

// Moves `source` onto `target` in one step, replacing what stands there.
QString RenameOver(const QString& source, const QString& target);

// Swaps the files at `first` and `second` in one step. Unsupported on file systems that cannot
// (FUSE, FAT); `error` then or on failure says why.
enum class Exchange { Done, Unsupported, Failed };
Exchange ExchangeFiles(const QString& first, const QString& second, QString* error);

// Moves `source` to `target` in one step only when nothing stands at `target` (in any letter
// case, where its folder folds case); never replaces what does, whatever the file system.
QString RenameToNewName(const QString& source, const QString& target);

// Whether more can be written in a folder, and if not, why.
enum class FolderRoom {
    Enough,
    NoSpace,  // (next to) no room left for a result on its disk
    NoInodes,  // its file system can hold no more files, whatever room is left
    NotWritable,  // a read-only file system, or a folder this user may not write
};
// How things stand in `folder`; Enough when that cannot be told.
FolderRoom RoomInFolder(const QString& folder);

// True when the disk that holds `folder` has (next to) no room left for a result.
bool DiskIsFull(const QString& folder);

// The largest file this process and its children may write (ulimit -f), when there is a limit.
std::optional<qint64> FileSizeLimit();
