// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class Dialogs;

// Appends to `paths` the paths listed in `file` ("-" is standard input), one a line, or
// separated by NUL characters with `nulSeparated`; empty entries are skipped. False with
// `error` set when the list cannot be read.
bool ReadPathList(const QString& file, bool nulSeparated, QStringList* paths, QString* error);

// A file a run converts, and the folder that holds it relative to the folder given on the
// command line: empty for a file given itself, else ending in "/" ("live/2019/").
struct FileToConvert {
    QString path;
    QString subfolder;
};

// The files a run converts, in order: a file as it is given, a folder as the window's folder
// scan lists it with the extension `extension`: its own files, then those of the folders below
// it, level by level. Hidden files and backup files (names beginning with "." or "~", or ending
// with "~") are left out and counted, unless `all` asks for them; the batches' own working
// files are left out always.
struct FolderScan {
    QList<FileToConvert> files;
    int hiddenFiles = 0;  // hidden and backup files left out
};
FolderScan FilesToConvert(const QStringList& paths, const QString& extension, bool all, Dialogs& dialogs);
