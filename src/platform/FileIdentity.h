// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

// Which file stands at a path and which version of it: the device and inode name the file
// whatever path leads to it; size, modification time and change time (to the nanosecond) tell a
// changed version from the one that was read. The change time cannot be set back by the one
// who writes, as the modification time can. On file systems that make inode numbers up (FUSE)
// or serve them from elsewhere (network disks) these are only a fast first check: the content
// is the proof.
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    quint64 links = 0;  // the file's number of names (hard links)
    qint64 changedNs = 0;

    bool IsSameFile(const FileIdentity& other) const { return device == other.device && inode == other.inode; }
    // The same file as last written; its name may have changed since, which moves its change time.
    bool IsSameWrite(const FileIdentity& other) const
    {
        return IsSameFile(other) && size == other.size && modifiedNs == other.modifiedNs;
    }
    bool IsSameVersion(const FileIdentity& other) const { return IsSameWrite(other) && changedNs == other.changedNs; }
};

// The identity of the file at `path` (its exact bytes), following symbolic links; nothing when
// there is none.
std::optional<FileIdentity> IdentityOf(const QString& path);

// True when the identity of files in `folder` cannot be trusted to name one version of one
// file: FUSE and network file systems, whose inode numbers and times are the driver's guess.
bool IdentityIsOnlyAHint(const QString& folder);
