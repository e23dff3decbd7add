// SPDX-License-Identifier: GPL-3.0-or-later
#include "frontend/FileInFolder.h"

#include "platform/PathUtils.h"

QString FileInFolder(const QString& path)
{
    // The name comes first, and the folder follows in brackets; both are split by the platform's
    // path helpers.
    return FileNameOfPath(path) + QStringLiteral(" (in ") + FolderOfPath(path) + u')';
}
