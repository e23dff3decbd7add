#pragma once

#include <QString>
#include <QStringList>

class Dialogs;

// Appends to `paths` the paths listed in `file` ("-" is standard input), one a line, or
// separated by NUL characters with `nulSeparated`; empty entries are skipped. False with
// `error` set when the list cannot be read.
bool ReadPathList(const QString& file, bool nulSeparated, QStringList* paths, QString* error);

// The files a run converts, in order: a file as it is given, a folder as the window's folder
// scan lists it with the extension `extension`: its own files, then those of the folders below
// it, level by level.
QStringList FilesToConvert(const QStringList& paths, const QString& extension, Dialogs& dialogs);
