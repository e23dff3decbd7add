// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FileIdentity.h"

#include "platform/NativeNames.h"

#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>

namespace {
constexpr qint64 NsPerSecond = 1000000000;

// Seconds and nanoseconds fold into one count so that times compare as single numbers: 3 s and 5
// ns give 3000000005.
qint64 Nanoseconds(const timespec& time)
{
    return qint64(time.tv_sec) * NsPerSecond + time.tv_nsec;
}
}  // namespace

std::optional<FileIdentity> IdentityOf(const QString& path)
{
    struct stat status {};
    // stat follows symbolic links, so a link and its target yield one identity; any failure, not
    // only a missing path, gives nothing.
    if (stat(EncodeNativeName(path).constData(), &status) != 0)
        return std::nullopt;
    // The values go in the struct's field order: device, inode, size, modified, links, changed.
    return FileIdentity{status.st_dev,  status.st_ino,   status.st_size, Nanoseconds(status.st_mtim),
                        status.st_nlink, Nanoseconds(status.st_ctim)};
}

bool IdentityIsOnlyAHint(const QString& folder)
{
    // Not in linux/magic.h: FUSE, CIFS and SMB2.
    constexpr unsigned long FuseMagic = 0x65735546;
    constexpr unsigned long CifsMagic = 0xFF534D42;
    constexpr unsigned long Smb2Magic = 0xFE534D42;
    struct statfs disk {};
    // When the file system cannot be asked, the answer is true, so identities there count only as
    // a hint.
    if (statfs(EncodeNativeName(folder).constData(), &disk) != 0)
        return true;
    switch (static_cast<unsigned long>(disk.f_type)) {
    case FuseMagic:
    case CifsMagic:
    case Smb2Magic:
    case NFS_SUPER_MAGIC:
    case SMB_SUPER_MAGIC:
    case V9FS_MAGIC:
        return true;
    default:
        return false;
    }
}
