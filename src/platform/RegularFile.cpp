// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/RegularFile.h"

#include "platform/NativeNames.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString KindOf(mode_t mode)
{
    // Names the kind of a thing that `stat` found not to be regular. Links are already followed,
    // so only what the link leads to is named; any kind not tested here reads "of an unknown
    // kind".
    if (S_ISFIFO(mode))
        return QStringLiteral("a named pipe");
    if (S_ISCHR(mode))
        return QStringLiteral("a character device");
    if (S_ISBLK(mode))
        return QStringLiteral("a block device");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    return QStringLiteral("of an unknown kind");
}
}  // namespace

QString NotRegularFileReason(const QString& path)
{
    struct stat status {};
    const QByteArray native = EncodeNativeName(path);
    // An encoding that fails or a name that cannot be looked at also gives an empty reason, so an
    // empty reason alone does not mean that the file can be read.
    if (native.isEmpty() || stat(native.constData(), &status) != 0 || S_ISREG(status.st_mode))
        return {};
    return QStringLiteral("not a regular file but ") + KindOf(status.st_mode);
}

int OpenRegularFileDescriptor(const QString& path)
{
    const QByteArray native = EncodeNativeName(path);
    if (native.isEmpty())
        return -1;
    // Non-blocking, since opening a named pipe waits for its writer; the name may have become
    // one since it was last looked at.
    const int fd = open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return -1;
    struct stat status {};
    // The check is made on the descriptor, so it judges what was actually opened even if the name
    // changed after it was looked at. errno is set to EINVAL so that callers see a reason of its
    // own rather than whatever close left.
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

bool OpenRegularFile(QFile& file, const QString& path)
{
    const int fd = OpenRegularFileDescriptor(path);
    if (fd < 0)
        return false;
    // On success the QFile owns the descriptor and closes it itself; on failure it is closed here
    // so that it does not leak.
    if (file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return true;
    close(fd);
    return false;
}

QByteArray ReadRegularFile(const QString& path)
{
    QFile file;
    // The size is taken once the file is open, so bytes added later are not read. A failure and an
    // empty file both give an empty array.
    return OpenRegularFile(file, path) ? file.read(file.size()) : QByteArray();
}
