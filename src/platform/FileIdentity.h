// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

// Which file stands at a path and which version of it: the device and inode name the file
// whatever path leads to it; size and modification time (to the nanosecond) tell a changed
// version from the one that was read.
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    quint64 links = 0;  // the file's number of names (hard links)

    bool IsSameFile(const FileIdentity& other) const { return device == other.device && inode == other.inode; }
    bool IsSameVersion(const FileIdentity& other) const
    {
        return IsSameFile(other) && size == other.size && modifiedNs == other.modifiedNs;
    }
};

// The identity of the file at `path` (its exact bytes), following symbolic links; nothing when
// there is none.
std::optional<FileIdentity> IdentityOf(const QString& path);
