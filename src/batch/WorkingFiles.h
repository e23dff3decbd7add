// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The files a batch writes while it makes a result stand beside that result under hidden
// names of a fixed length (".brevanto-work-", the process number, a running number and the
// extension): no folder scan or drop lists them, they never grow with the input's name, and
// the process number tells a later batch whether the program that made one still runs.
class WorkingNames {
public:
    // A new working name in `folder` (a folder path, with or without a trailing "/") that
    // nothing stands at yet. The numbers run on from the last one this object gave.
    QString Next(const QString& folder, const QString& extension);

private:
    int lastNumber_ = 0;
};

// The hidden name under which a batch asks a folder whether it folds case: a working name
// of this process that WorkingNames never gives, so that a probe a killed batch left behind is
// removed like its other working files.
QString CaseProbeName();

// Makes the working file `path`, empty, so that a tool may be let write that one file and not
// the folder around it, which may be the user's own. Returns what the tool may write: the
// file, or its folder when the file cannot be made there (the tool then meets the same refusal
// and tells it).
QString PrepareWorkingFile(const QString& path);

// Removes the working files in `folder` that programs no longer running left behind.
void RemoveAbandonedWorkingFiles(const QString& folder);
