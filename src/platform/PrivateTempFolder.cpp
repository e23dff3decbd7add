// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/PrivateTempFolder.h"

#include "platform/ApplicationError.h"
#include "platform/ProcessIdentity.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QString InstancePrefix = QStringLiteral("run-");

// Tells the user which folder failed and what to do, since nothing else can be converted then.
ApplicationError Unusable(const QString& folder, int error)
{
    return ApplicationError(QStringLiteral("The folder %1 cannot hold the program's working files: %2. Set TEMP to "
                                           "a folder of your own that you can write to.")
                                .arg(folder, qt_error_string(error)));
}

void MakePrivateFolder(const QString& folder)
{
    if (mkdir(QFile::encodeName(folder).constData(), S_IRWXU) != 0 && errno != EEXIST)
        throw Unusable(folder, errno);
}
}  // namespace

QString TemporaryFolder()
{
    const QString temp = qEnvironmentVariable("TEMP");
    return temp.isEmpty() ? QDir::tempPath() : temp;
}

QString PrivateTempFolder()
{
    const QString folder = TemporaryFolder() + QStringLiteral("/brevanto-") + QString::number(getuid());
    const QByteArray nativePath = QFile::encodeName(folder);
    MakePrivateFolder(folder);
    // lstat, not stat: a symbolic link planted under this name must not be followed.
    struct stat status {};
    if (lstat(nativePath.constData(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != getuid())
        throw ApplicationError(QStringLiteral("The folder %1 is not safe for the program's working files: it is "
                                              "not a folder of your own. Remove it, or set TEMP to another folder.")
                                   .arg(folder));
    if ((status.st_mode & 07777) != S_IRWXU && chmod(nativePath.constData(), S_IRWXU) != 0)
        throw Unusable(folder, errno);
    return folder;
}

QString InstanceFolder()
{
    const QString folder = PrivateTempFolder() + u'/' + InstancePrefix + QString::number(OwnProcessId());
    MakePrivateFolder(folder);
    return folder;
}

void RemoveAbandonedInstanceFolders()
{
    const QDir privateFolder(PrivateTempFolder());
    for (const QString& name : privateFolder.entryList({InstancePrefix + u'*'}, QDir::Dirs | QDir::NoSymLinks)) {
        bool isNumber = false;
        const qint64 pid = name.mid(InstancePrefix.size()).toLongLong(&isNumber);
        if (isNumber && ProgramHasEnded(pid))
            QDir(privateFolder.filePath(name)).removeRecursively();
    }
}
