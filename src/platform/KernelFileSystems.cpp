// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/KernelFileSystems.h"

#include "platform/NativeNames.h"

#include <linux/magic.h>
#include <sys/vfs.h>

#include <algorithm>
#include <array>

bool IsOnKernelFileSystem(const QString& path)
{
    // The type numbers that statfs reports for the kernel's own file systems, as linux/magic.h
    // names them; the array's size must match the fifteen listed.
    static constexpr std::array<unsigned long, 15> Kinds{
        PROC_SUPER_MAGIC, SYSFS_MAGIC,    CGROUP_SUPER_MAGIC, CGROUP2_SUPER_MAGIC, DEBUGFS_MAGIC,
        TRACEFS_MAGIC,    SECURITYFS_MAGIC, SELINUX_MAGIC,    SMACK_MAGIC,         PSTOREFS_MAGIC,
        EFIVARFS_MAGIC,   BINFMTFS_MAGIC, DEVPTS_SUPER_MAGIC, NSFS_MAGIC,          BPF_FS_MAGIC};
    const QByteArray native = EncodeNativeName(path);
    struct statfs fileSystem {};
    // A path with no bytes, or one statfs cannot look at (missing, no access), answers false here
    // rather than counting as a kernel file system.
    if (native.isEmpty() || statfs(native.constData(), &fileSystem) != 0)
        return false;
    return std::find(Kinds.begin(), Kinds.end(), static_cast<unsigned long>(fileSystem.f_type)) != Kinds.end();
}
