// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/ApplicationError.h"

#include <QString>

// The temporary folder: TEMP when it is set and not empty, else the system's temporary folder.
QString TemporaryFolder();

// Tells the user that `folder`, in the temporary folder, cannot hold the program's working files
// because of the system's error `error`, and what to do: nothing can be converted then.
ApplicationError UnusableTemporaryFolder(const QString& folder, int error);

// The user's own working folder inside the temporary folder, where the staged tools and the
// probe's output live. It is made with mode 0700 when missing. A folder of that name that is a
// symbolic link, is not a folder, or belongs to another user is refused: this throws
// ApplicationError, and nothing is written there.
QString PrivateTempFolder();

// This running program's own folder inside the private folder ("run-" and the process
// number), made with mode 0700 when missing: its staged tools and probe output, which no
// other copy of the program running at the same time reads or removes.
QString InstanceFolder();

// Removes this running program's own folder with everything in it, when there is one; makes
// nothing. Links in it are removed, not followed.
void RemoveInstanceFolder();

// Removes the folders of copies of the program that are no longer running.
void RemoveAbandonedInstanceFolders();
