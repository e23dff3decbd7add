// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Small path and file operations shared by the whole program. Paths use "/" separators.
// The quiet ones swallow every failure and answer false, an empty text or nothing; the
// others throw ApplicationError for the calling procedure to report.

bool FileExists(const QString& path);
bool IsExistingFile(const QString& path);
bool IsFolder(const QString& path);

QString FolderOfPath(const QString& path);
QString FileNameOfPath(const QString& path);
QString StripExtension(const QString& name);
QString CollapseBackslashes(const QString& path);
// `path` as an absolute path against the working folder, cleaned of "." and doubled "/".
QString AbsolutePath(const QString& path);

QString DesktopFolderPath();
