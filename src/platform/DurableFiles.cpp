// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/DurableFiles.h"

#include "platform/NativeNames.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {
// Less room than one short song's frames: whatever was written there ran out of space.
constexpr unsigned long long FullDiskBytes = 256 * 1024;

QString Sync(const QString& path, int flags)
{
    const int descriptor = open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (descriptor < 0)
        return qt_error_string(errno);
    const int result = fsync(descriptor);
    const int error = errno;
    close(descriptor);
    return result == 0 ? QString() : qt_error_string(error);
}
}  // namespace

QString SyncFileToDisk(const QString& path)
{
    return Sync(path, O_RDONLY);
}

QString SyncFolderToDisk(const QString& folder)
{
    return Sync(folder, O_RDONLY | O_DIRECTORY);
}

QString RenameOver(const QString& source, const QString& target)
{
    if (std::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) == 0)
        return {};
    return qt_error_string(errno);
}

Exchange ExchangeFiles(const QString& first, const QString& second, QString* error)
{
    if (renameat2(AT_FDCWD, QFile::encodeName(first).constData(), AT_FDCWD, QFile::encodeName(second).constData(),
                  RENAME_EXCHANGE)
        == 0)
        return Exchange::Done;
    const int code = errno;
    *error = qt_error_string(code);
    return code == EINVAL || code == ENOSYS || code == EOPNOTSUPP ? Exchange::Unsupported : Exchange::Failed;
}

QString RenameToNewName(const QString& source, const QString& target)
{
    const QByteArray from = QFile::encodeName(source);
    const QByteArray to = QFile::encodeName(target);
    if (renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return {};
    // The system refuses a name that stands before it asks the file system; many FUSE file
    // systems (NTFS, exFAT) then refuse the rename itself, so the name was free a moment ago.
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return qt_error_string(errno);
    // Where a file may have two names, a second one, made only where none stands, then the
    // first removed, keeps another program from saving there in between.
    if (link(from.constData(), to.constData()) == 0) {
        unlink(from.constData());
        return {};
    }
    if (errno == EEXIST)
        return qt_error_string(EEXIST);
    // exFAT and FAT have no second names: the rename follows the look-up at once.
    return RenameOver(source, target);
}

FolderRoom RoomInFolder(const QString& folder)
{
    const QByteArray native = QFile::encodeName(folder);
    struct statvfs disk {};
    if (statvfs(native.constData(), &disk) != 0)
        return FolderRoom::Enough;
    // Pseudo file systems such as /proc have no blocks or inodes at all; they are not full, only closed.
    if (disk.f_blocks > 0 && static_cast<unsigned long long>(disk.f_bavail) * disk.f_frsize < FullDiskBytes)
        return FolderRoom::NoSpace;
    if (disk.f_files > 0 && disk.f_favail == 0)
        return FolderRoom::NoInodes;
    if ((disk.f_flag & ST_RDONLY) || access(native.constData(), W_OK | X_OK) != 0)
        return FolderRoom::NotWritable;
    return FolderRoom::Enough;
}

bool DiskIsFull(const QString& folder)
{
    return RoomInFolder(folder) == FolderRoom::NoSpace;
}

std::optional<qint64> FileSizeLimit()
{
    struct rlimit limit {};
    if (getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return std::nullopt;
    return qint64(limit.rlim_cur);
}

QString AppendLineDurably(const QString& path, const QByteArray& line, int extraFlags)
{
    const int descriptor =
        open(EncodeNativeName(path).constData(), O_WRONLY | O_APPEND | O_CLOEXEC | extraFlags, 0600);
    if (descriptor < 0)
        return qt_error_string(errno);
    const bool written = write(descriptor, line.constData(), size_t(line.size())) == line.size()
                         && fsync(descriptor) == 0;
    const int error = errno;
    close(descriptor);
    return written ? QString() : qt_error_string(error);
}
