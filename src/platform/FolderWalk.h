// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/NumberedProcedure.h"

#include <QString>
#include <QStringList>

#include <functional>

// The folder routines shared by the folder scan, drag and drop and the sample files.
// Folder paths in a collection end in "/".

// Asked each time a walk has pumped window events: true once the walk is to end there,
// because the window that started it has closed.
using WalkStopped = std::function<bool()>;

// Appends to `folders` the sub-folders of its folders, as paths ending in "/"; with
// `recurse`, every level below too, each level after the one above it. A folder that may
// not be read is removed, so that its own files are not scanned; one that vanishes during
// the walk is passed by without a word. No folder is taken twice, however it is
// reached, so symbolic-link loops end. A failed step goes to `report`. Pumps window events;
// once `stopped` answers true the walk ends, leaving `folders` as far as it came.
void AppendSubfolders(QStringList& folders, bool recurse, const StepFailureReport& report, const WalkStopped& stopped = {});

// The names of the files in `folder` (with or without a trailing "/") that match the
// wildcard `pattern`: "*" any run of characters, "?" any one, letter case ignored, and a
// trailing ".*" also matching names without a dot, so "*.*" matches every name.
QStringList ListFilesInFolder(const QString& folder, const QString& pattern);

// Whether a folder name holds a control character (below 32 or from 127 to 159), a "?",
// or a character that cannot be written in the system's encoding.
bool HasUnsafeChars(const QString& name);

// The paths of the files that a walk of `folders` adds, folder by folder in order, each
// folder's files matching `pattern` in listing order: not names beginning with "~", not
// files that have vanished, and not files that are exactly hidden + archive.
QStringList FilesOfFolders(const QStringList& folders, const QString& pattern);
