// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "frontend/Dialogs.h"

#include <QString>

class FileListView;

// The example files in the "Samples" folder beside the program. Their paths are recorded,
// scrambled, in the setting "Snapshot" on the first start; loading adds the recorded files
// that still exist and are not listed yet.

// Records the paths of the files now in the sample folder of `programFolder`.
void SaveSampleSnapshot(const QString& programFolder);

// Appends the recorded sample files to `list`, then offers to show the sample folder.
void LoadSampleFiles(FileListView& list, Dialogs& dialogs, const QString& title, const QString& programFolder);

// Shift every byte of the text's UTF-8 form by the key's bytes in turn, within 1 to 255;
// the scrambled bytes are the codes of the characters of the result.
QString ScrambleText(const QString& text, const QString& key);
QString UnscrambleText(const QString& text, const QString& key);
