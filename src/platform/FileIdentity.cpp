// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FileIdentity.h"

#include "platform/NativeNames.h"

#include <sys/stat.h>

std::optional<FileIdentity> IdentityOf(const QString& path)
{
    struct stat status {};
    if (stat(EncodeNativeName(path).constData(), &status) != 0)
        return std::nullopt;
    constexpr qint64 NsPerSecond = 1000000000;
    return FileIdentity{status.st_dev, status.st_ino, status.st_size,
                        qint64(status.st_mtim.tv_sec) * NsPerSecond + status.st_mtim.tv_nsec, status.st_nlink};
}
