// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// Gives `target`, a new file that is about to take the place of `source`, what the user and the
// system keep about `source` besides its contents: owner, group, permission bits, the access ACL
// and every other extended attribute this process may set (the user's own, security labels).
// Returns why `target` cannot stand in for `source` (its owner or group cannot be kept), else
// an empty text; each attribute that could not be copied is appended to `problems` by name.
QString CopyFileMetadata(const QString& source, const QString& target, QStringList& problems);
