// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/PathUtils.h"

#include "platform/ApplicationError.h"
#include "platform/NativeNames.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

// By the name's exact bytes: QFileInfo reads a name that is not UTF-8 as another file's.
bool FileExists(const QString& path)
{
    return StatusOfPath(path).exists;
}

bool IsExistingFile(const QString& path)
{
    return StatusOfPath(path).isFile;
}

bool IsFolder(const QString& path)
{
    return StatusOfPath(path).isFolder;
}

QString FolderOfPath(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? QString() : path.left(slash + 1);
}

QString FileNameOfPath(const QString& path)
{
    return path.mid(path.lastIndexOf(u'/') + 1);
}

QString StripExtension(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot >= 1 ? name.left(dot) : name;
}

QString CollapseBackslashes(const QString& path)
{
    // Despite the name, the separator collapsed is "/", this system's; the name stays the one
    // the rest of the program calls. One left-to-right pass over non-overlapping pairs. A
    // leading run becomes one "/": there is no network prefix to keep, and "//music" and
    // "/music" must never become two different list entries.
    if (!path.startsWith(u'/'))
        return QString(path).replace(QStringLiteral("//"), QStringLiteral("/"));
    qsizetype first = 0;
    while (first < path.size() && path.at(first) == u'/')
        ++first;
    return u'/' + path.mid(first).replace(QStringLiteral("//"), QStringLiteral("/"));
}

QString AbsolutePath(const QString& path)
{
    return QDir::cleanPath(QDir::current().absoluteFilePath(path));
}

QString DesktopFolderPath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    if (folder.isEmpty())
        throw ApplicationError(ErrorText::InvalidArgument);
    return folder.endsWith(u'/') ? folder : folder + u'/';
}
