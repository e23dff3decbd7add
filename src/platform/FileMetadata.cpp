// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FileMetadata.h"

#include <QByteArray>
#include <QFile>
#include <QList>

#include <cerrno>
#include <optional>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {
// The access ACL as the kernel stores it; its mask is the mode's group bits.
const QByteArray AccessAcl = QByteArrayLiteral("system.posix_acl_access");
const QString LeftAsItIs = QStringLiteral("; it was left as it is");

// The names of the file's extended attributes; none, with `error` set, when they cannot be read.
QList<QByteArray> AttributeNames(const QByteArray& path, int& error)
{
    error = 0;
    for (;;) {
        const ssize_t size = listxattr(path.constData(), nullptr, 0);
        if (size < 0)
            break;
        QByteArray names(qsizetype(size), Qt::Uninitialized);
        const ssize_t read = listxattr(path.constData(), names.data(), size_t(names.size()));
        if (read >= 0) {
            names.truncate(qsizetype(read));
            QList<QByteArray> list = names.split('\0');
            list.removeAll(QByteArray());
            return list;
        }
        // ERANGE: an attribute was added between the two calls.
        if (errno != ERANGE)
            break;
    }
    error = errno;
    return {};
}

// The value of one extended attribute; nothing, with `error` set, when it cannot be read.
std::optional<QByteArray> AttributeValue(const QByteArray& path, const QByteArray& name, int& error)
{
    error = 0;
    for (;;) {
        const ssize_t size = getxattr(path.constData(), name.constData(), nullptr, 0);
        if (size < 0)
            break;
        QByteArray value(qsizetype(size), Qt::Uninitialized);
        const ssize_t read = getxattr(path.constData(), name.constData(), value.data(), size_t(value.size()));
        if (read >= 0) {
            value.truncate(qsizetype(read));
            return value;
        }
        if (errno != ERANGE)
            break;
    }
    error = errno;
    return std::nullopt;
}

void CopyAttribute(const QByteArray& source, const QByteArray& target, const QByteArray& name, QStringList& problems)
{
    int error = 0;
    const std::optional<QByteArray> value = AttributeValue(source, name, error);
    if (value) {
        int ignored = 0;
        // A security label the new file was given already needs no privilege to keep.
        if (AttributeValue(target, name, ignored) == value
            || setxattr(target.constData(), name.constData(), value->constData(), size_t(value->size()), 0) == 0)
            return;
        error = errno;
    } else if (error == ENODATA) {
        return;  // removed from the input since it was listed
    }
    problems.append(QStringLiteral("its extended attribute %1 could not be copied to the result: %2")
                        .arg(QString::fromUtf8(name), qt_error_string(error)));
}
}  // namespace

QString CopyFileMetadata(const QString& source, const QString& target, QStringList& problems)
{
    const QByteArray input = QFile::encodeName(source);
    const QByteArray result = QFile::encodeName(target);
    struct stat inputStatus {};
    struct stat resultStatus {};
    if (stat(input.constData(), &inputStatus) != 0 || stat(result.constData(), &resultStatus) != 0)
        return QStringLiteral("its owner and permissions could not be read: %1").arg(qt_error_string(errno)) + LeftAsItIs;
    // Owner first: a change of owner clears the set-id bits and file capabilities put back below.
    // A file that changed hands would change who may read and write it.
    if (inputStatus.st_uid != resultStatus.st_uid && chown(result.constData(), inputStatus.st_uid, gid_t(-1)) != 0)
        return QStringLiteral("it belongs to another user, whose ownership the result could not keep") + LeftAsItIs;
    if (inputStatus.st_gid != resultStatus.st_gid && chown(result.constData(), uid_t(-1), inputStatus.st_gid) != 0)
        return QStringLiteral("it belongs to a group that the result could not keep") + LeftAsItIs;

    int error = 0;
    const QList<QByteArray> names = AttributeNames(input, error);
    if (error != 0 && error != ENOTSUP)
        problems.append(QStringLiteral("its extended attributes could not be read: %1").arg(qt_error_string(error)));
    // Before the mode: only a file its user may write takes that user's attributes.
    for (const QByteArray& name : names)
        if (name != AccessAcl)
            CopyAttribute(input, result, name, problems);
    if (chmod(result.constData(), inputStatus.st_mode & 07777) != 0)
        return QStringLiteral("the result could not take its permissions: %1").arg(qt_error_string(errno)) + LeftAsItIs;
    // The ACL after the mode, so that its mask stays the input's. An input without an ACL gets
    // a result without the one its folder gives new files.
    if (names.contains(AccessAcl))
        CopyAttribute(input, result, AccessAcl, problems);
    else if (removexattr(result.constData(), AccessAcl.constData()) != 0 && errno != ENODATA && errno != ENOTSUP)
        problems.append(QStringLiteral("the result keeps the ACL its folder gives new files: %1").arg(qt_error_string(errno)));
    return {};
}
