// SPDX-License-Identifier: GPL-3.0-or-later
#include "filelist/DropHandler.h"

#include "filelist/FileListView.h"
#include "frontend/ApplicationErrorBox.h"
#include "platform/ApplicationError.h"
#include "platform/FileAttributes.h"
#include "platform/KernelFileSystems.h"
#include "platform/PathUtils.h"

namespace {
// Sorts each dropped path into folder, file or ignored, then adds files to the list and folders as
// every file beneath them. When stopped() reports true, adding ends at once, either before the
// next path or right after the sub-folder walk.
enum class DroppedKind { Folder, File, Ignored };

// What is not there, not a regular file or folder (a pipe, a device, a socket), or on the
// kernel's own file systems is ignored.
DroppedKind KindOf(const QString& path)
{
    if (IsOnKernelFileSystem(path))
        return DroppedKind::Ignored;
    try {
        const int attributes = AttributesOf(path);
        // A folder must pass both IsFolder and the directory attribute, and any path whose
        // inspection throws is ignored.
        if (IsFolder(path) && (attributes & FileAttribute::Directory) != 0)
            return DroppedKind::Folder;
        return IsExistingFile(path) ? DroppedKind::File : DroppedKind::Ignored;
    } catch (const ApplicationError&) {
        return DroppedKind::Ignored;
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
            // The trailing slash is needed because FilesOfFolders drops each entry's last
            // character; "*.*" takes every file name, with a dot or without.
            folders.append(path + u'/');
            AppendSubfolders(folders, true, ApplicationErrorBoxes(dialogs, ErrorLocation::GetSubDirectories2016), stopped);
            if (stopped())
                return;
            for (const QString& file : FilesOfFolders(folders, QStringLiteral("*.*")))
                list.Append(file);
            break;
        case DroppedKind::File:
            list.Append(path);
            break;
        case DroppedKind::Ignored:
            break;
        }
    }
}
