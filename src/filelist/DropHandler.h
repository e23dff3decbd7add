// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "frontend/Dialogs.h"
#include "platform/FolderWalk.h"

#include <QStringList>

class FileListView;

// Adds the paths dropped onto the list, in the order they were dropped: a file as it is,
// a folder as every file in it and in the folders below it. One folder collection serves
// the whole drop, so a later folder's walk covers the earlier folders again. A path that
// has vanished since the drag began, is neither a regular file nor a folder (a pipe, a device),
// or lies on the kernel's own file systems (/proc, /sys) is skipped. Once `stopped` answers
// true, nothing more is added.
void AddDroppedPaths(FileListView& list, const QStringList& paths, Dialogs& dialogs, const WalkStopped& stopped);
