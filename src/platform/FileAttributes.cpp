// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FileAttributes.h"

#include "platform/ApplicationError.h"
#include "platform/NativeNames.h"

namespace {
// The last name of a path, ignoring trailing separators; empty for the root.
QString LastName(const QString& path)
{
    // Trailing slashes are dropped first, so "/music/.cache/" gives ".cache", while "/" trims to
    // nothing and lastIndexOf's -1 makes mid(0) return the empty name.
    qsizetype end = path.size();
    while (end > 0 && path.at(end - 1) == u'/')
        --end;
    const QString trimmed = path.left(end);
    return trimmed.mid(trimmed.lastIndexOf(u'/') + 1);
}
}  // namespace

int AttributesOf(const QString& path)
{
    const PathStatus status = StatusOfPath(path);
    // A path seen only as a link, with exists false, still passes and is described by its link and
    // name bits.
    if (!status.exists && !status.isLink)
        throw ApplicationError(ErrorText::FileNotFound);
    int attributes = 0;
    if (status.isFolder)
        attributes |= FileAttribute::Directory;
    else if (status.isFile)
        attributes |= FileAttribute::Archive;
    if (status.isLink)
        attributes |= FileAttribute::ReparsePoint;
    // Hidden follows the name alone, whatever the kind, so a dot folder gets 16 | 2 = 18 and a dot
    // file 32 | 2 = 34.
    if (LastName(path).startsWith(u'.'))
        attributes |= FileAttribute::Hidden;
    return attributes;
}
