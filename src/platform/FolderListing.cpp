// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FolderListing.h"

#include "platform/NativeNames.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>

namespace {
FolderListing::Failure FailureOf(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return FolderListing::Failure::PermissionDenied;
    case ENOENT:
    case ENOTDIR:
        return FolderListing::Failure::PathNotFound;
    default:
        return FolderListing::Failure::Other;
    }
}

// Names that differ only in letter case still come in one fixed order.
void SortByName(QStringList& names)
{
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int order = a.compare(b, Qt::CaseInsensitive);
        return order != 0 ? order < 0 : a < b;
    });
}
}  // namespace

FolderListing ListFolder(const QString& folder)
{
    // Read directly rather than through QDir, which answers an unreadable folder with an
    // empty list: the walk must tell a folder it may not read from an empty one.
    FolderListing listing;
    const QByteArray encoded = EncodeNativeName(folder);
    DIR* dir = opendir(encoded.constData());
    if (!dir) {
        listing.failure = FailureOf(errno);
        return listing;
    }
    const int fd = dirfd(dir);
    for (;;) {
        errno = 0;
        const dirent* entry = readdir(dir);
        if (!entry) {
            if (errno != 0)
                listing.failure = FailureOf(errno);
            break;
        }
        const char* name = entry->d_name;
        if (qstrcmp(name, ".") == 0 || qstrcmp(name, "..") == 0)
            continue;
        unsigned char type = entry->d_type;
        if (type == DT_UNKNOWN || type == DT_LNK) {
            struct stat status {};
            type = fstatat(fd, name, &status, 0) != 0 ? DT_UNKNOWN
                   : S_ISDIR(status.st_mode)           ? DT_DIR
                   : S_ISREG(status.st_mode)           ? DT_REG
                                                       : DT_UNKNOWN;
        }
        if (type == DT_DIR)
            listing.folders.append(DecodeNativeName(name));
        else if (type == DT_REG)
            listing.files.append(DecodeNativeName(name));
    }
    closedir(dir);
    SortByName(listing.files);
    SortByName(listing.folders);
    return listing;
}
