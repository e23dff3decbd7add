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

namespace {
// Whether a folder scan leaves out the file `name` unless asked for every file: a hidden file,
// or a backup file as editors leave them ("~song.mp3", "song.mp3~").
bool IsHiddenOrBackup(const QString& name)
{
    return name.startsWith(u'.') || name.startsWith(u'~') || name.endsWith(u'~');
}

// The working files of batches, which no scan lists, --all or not.
bool IsWorkingFile(const QString& name)
{
    return name.startsWith(QStringLiteral(".brevanto-"));
}
}  // namespace

FolderScan FilesToConvert(const QStringList& paths, const QString& extension, bool all, Dialogs& dialogs)
{
    FolderScan scan;
    for (const QString& path : paths) {
        if (!IsFolder(path)) {
            scan.files.append({path, {}});
            continue;
        }
        const QString root = path.endsWith(u'/') ? path : path + u'/';
        QStringList folders{root};
        AppendSubfolders(folders, true, ApplicationErrorBoxes(dialogs, ErrorLocation::GetSubDirectories2016));
        // The scan names every file by the folder given followed by the folders below it.
        for (const QString& folder : std::as_const(folders)) {
            for (const QString& name : ListFilesInFolder(folder, QStringLiteral("*.") + extension)) {
                if (IsWorkingFile(name))
                    continue;
                if (!all && IsHiddenOrBackup(name)) {
                    ++scan.hiddenFiles;
                    continue;
                }
                const QString file = CollapseBackslashes(folder + name);
                if (IsExistingFile(file))
                    scan.files.append({file, file.mid(root.size(), file.lastIndexOf(u'/') + 1 - root.size())});
            }
        }
    }
    return scan;
}
