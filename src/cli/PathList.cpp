// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/PathList.h"

#include "frontend/ApplicationErrorBox.h"
#include "platform/FolderWalk.h"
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

QList<FileToConvert> FilesToConvert(const QStringList& paths, const QString& extension, Dialogs& dialogs)
{
    QList<FileToConvert> files;
    for (const QString& path : paths) {
        if (!IsFolder(path)) {
            files.append({path, {}});
            continue;
        }
        const QString root = path.endsWith(u'/') ? path : path + u'/';
        QStringList folders{root};
        AppendSubfolders(folders, true, ApplicationErrorBoxes(dialogs, ErrorLocation::GetSubDirectories2016));
        // The scan names every file by the folder given followed by the folders below it.
        for (const QString& file : FilesOfFolders(folders, QStringLiteral("*.") + extension))
            files.append({file, file.mid(root.size(), file.lastIndexOf(u'/') + 1 - root.size())});
    }
    return files;
}
