#include "cli/PathList.h"

#include "platform/Dialogs.h"
#include "platform/AddFolder.h"
#include "platform/NativeNames.h"
#include "platform/PathUtils.h"

#include <QFile>

#include <cstdio>

bool ReadPathList(const QString& file, bool nulSeparated, QStringList* paths, QString* error)
{
    QFile list(file);
    const bool opened = file == QStringLiteral("-") ? list.open(stdin, QIODevice::ReadOnly)
                                                    : list.open(QIODevice::ReadOnly);
    if (!opened) {
        *error = QStringLiteral("the list of files \"%1\" cannot be read: %2").arg(file, list.errorString());
        return false;
    }
    const QByteArray contents = list.readAll();
    for (const QByteArray& entry : contents.split(nulSeparated ? '\0' : '\n'))
        if (!entry.isEmpty())
            paths->append(DecodeNativeName(entry));
    return true;
}

QStringList FilesToConvert(const QStringList& paths, const QString& extension, Dialogs& dialogs)
{
    QStringList files;
    for (const QString& path : paths) {
        if (!IsFolder(path)) {
            files.append(path);
            continue;
        }
        QStringList folders{path.endsWith(u'/') ? path : path + u'/'};
        GetSubDirectories2016(folders, true, dialogs);
        files.append(FilesOfFolders(folders, QStringLiteral("*.") + extension));
    }
    return files;
}
