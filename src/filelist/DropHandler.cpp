// SPDX-License-Identifier: GPL-3.0-or-later
#include "filelist/DropHandler.h"

#include "filelist/FileListView.h"
#include "platform/ApplicationError.h"
#include "platform/FileAttributes.h"
#include "platform/PathUtils.h"

namespace {
enum class DroppedKind { Folder, File, Vanished };

DroppedKind KindOf(const QString& path)
{
    try {
        const int attributes = AttributesOf(path);
        const bool folder = IsFolder(path) && (attributes & FileAttribute::Directory) != 0;
        return folder ? DroppedKind::Folder : DroppedKind::File;
    } catch (const ApplicationError&) {
        return DroppedKind::Vanished;
    }
}
}  // namespace

void AddDroppedPaths(FileListView& list, const QStringList& paths, Dialogs& dialogs, const WalkStopped& stopped)
{
    QStringList folders;
    for (const QString& path : paths) {
        if (stopped())
            return;
        switch (KindOf(path)) {
        case DroppedKind::Folder:
            folders.append(path + u'/');
            GetSubDirectories2016(folders, true, dialogs, stopped);
            if (stopped())
                return;
            for (const QString& file : FilesOfFolders(folders, QStringLiteral("*.*")))
                list.Append(file);
            break;
        case DroppedKind::File:
            list.Append(path);
            break;
        case DroppedKind::Vanished:
            break;
        }
    }
}
