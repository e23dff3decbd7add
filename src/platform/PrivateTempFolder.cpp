// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/PrivateTempFolder.h"

#include "platform/DurableFiles.h"
#include "platform/ProcessIdentity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Instance folders carry this prefix, and the removal of abandoned ones reads the process number
// from what follows it.
const QString InstancePrefix = QStringLiteral("run-");

// The system's words, except where they mislead: a file system out of inodes says it has no space.
QString WhyUnusable(const QString& folder, int error)
{
    // Any other error is told in the system's own words.
    if (error != ENOSPC)
        return qt_error_string(error);
    // The folder may be the one that could not be made.
    return RoomInFolder(QFileInfo(folder).path()) == FolderRoom::NoInodes
               ? QStringLiteral("no more files can be made there, as its file system has no free inodes")
               : QStringLiteral("no room is left on its disk");
}

void MakePrivateFolder(const QString& folder)
{
    // An existing folder is accepted here; the mode given can only be narrowed by the umask, never
    // widened.
    if (mkdir(QFile::encodeName(folder).constData(), S_IRWXU) != 0 && errno != EEXIST)
        throw UnusableTemporaryFolder(folder, errno);
}
}  // namespace

ApplicationError UnusableTemporaryFolder(const QString& folder, int error)
{
    return ApplicationError(QStringLiteral("The folder %1 cannot hold the program's working files: %2. Set TEMP to "
                                           "a folder of your own that you can write to.")
                                .arg(folder, WhyUnusable(folder, error)));
}

QString TemporaryFolder()
{
    const QString temp = qEnvironmentVariable("TEMP");
    return temp.isEmpty() ? QDir::tempPath() : temp;
}

QString PrivateTempFolder()
{
    // The user number in the name keeps each user of a shared temporary folder to a folder of
    // their own.
    const QString folder = TemporaryFolder() + QStringLiteral("/brevanto-") + QString::number(getuid());
    const QByteArray nativePath = QFile::encodeName(folder);
    MakePrivateFolder(folder);
    // lstat, not stat: a symbolic link planted under this name must not be followed.
    struct stat status {};
    // Refused when lstat fails, when the name is not a folder (a link included), or when another
    // user owns it.
    if (lstat(nativePath.constData(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != getuid())
        throw ApplicationError(QStringLiteral("The folder %1 is not safe for the program's working files: it is "
                                              "not a folder of your own. Remove it, or set TEMP to another folder.")
                                   .arg(folder));
    // Any mode other than exactly 0700, counting the setuid, setgid and sticky bits, is reset;
    // 0755, for example, becomes 0700.
    if ((status.st_mode & 07777) != S_IRWXU && chmod(nativePath.constData(), S_IRWXU) != 0)
        throw UnusableTemporaryFolder(folder, errno);
    return folder;
}

QString InstanceFolder()
{
    // PrivateTempFolder runs its checks again on each call, so the instance folder is always made
    // under a checked folder.
    const QString folder = PrivateTempFolder() + u'/' + InstancePrefix + QString::number(OwnProcessId());
    MakePrivateFolder(folder);
    return folder;
}

void RemoveInstanceFolder()
{
    // The path is built without PrivateTempFolder, so removal makes no folder and throws nothing
    // when it is missing.
    const QString folder = TemporaryFolder() + QStringLiteral("/brevanto-") + QString::number(getuid()) + u'/' +
                           InstancePrefix + QString::number(OwnProcessId());
    struct stat status {};
    // A symbolic link of that name is not a folder to lstat, so it is left in place.
    if (lstat(QFile::encodeName(folder).constData(), &status) == 0 && S_ISDIR(status.st_mode))
        QDir(folder).removeRecursively();
}

void RemoveAbandonedInstanceFolders()
{
    const QDir privateFolder(PrivateTempFolder());
    // NoSymLinks keeps links named "run-" from being listed and removed.
    for (const QString& name : privateFolder.entryList({InstancePrefix + u'*'}, QDir::Dirs | QDir::NoSymLinks)) {
        bool isNumber = false;
        const qint64 pid = name.mid(InstancePrefix.size()).toLongLong(&isNumber);
        // A name whose rest is no number is left alone; ProgramHasEnded never answers true for
        // this program's own number.
        if (isNumber && ProgramHasEnded(pid))
            QDir(privateFolder.filePath(name)).removeRecursively();
    }
}
