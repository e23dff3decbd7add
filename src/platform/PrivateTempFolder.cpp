#include "platform/PrivateTempFolder.h"

#include "platform/ApplicationError.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

QString TemporaryFolder()
{
    const QString temp = qEnvironmentVariable("TEMP");
    return temp.isEmpty() ? QDir::tempPath() : temp;
}

QString PrivateTempFolder()
{
    const QString folder = TemporaryFolder() + QStringLiteral("/brevanto-") + QString::number(getuid());
    const QByteArray nativePath = QFile::encodeName(folder);
    // Tells the user which folder failed and what to do, since nothing else can be converted then.
    const auto unusable = [&folder](int error) {
        return ApplicationError(QStringLiteral("The folder %1 cannot hold the program's working files: %2. Set TEMP to "
                                               "a folder of your own that you can write to.")
                                    .arg(folder, qt_error_string(error)));
    };
    if (mkdir(nativePath.constData(), S_IRWXU) != 0 && errno != EEXIST)
        throw unusable(errno);
    // lstat, not stat: a symbolic link planted under this name must not be followed.
    struct stat status {};
    if (lstat(nativePath.constData(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != getuid())
        throw ApplicationError(QStringLiteral("The folder %1 is not safe for the program's working files: it is "
                                              "not a folder of your own. Remove it, or set TEMP to another folder.")
                                   .arg(folder));
    if ((status.st_mode & 07777) != S_IRWXU && chmod(nativePath.constData(), S_IRWXU) != 0)
        throw unusable(errno);
    return folder;
}
