// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Why the file at `path` may not be converted because of its name, or the empty text when
// its name is fine. A name that is not valid UTF-8 reaches the tools, the tags library and
// Qt's file classes as the name of another file, so such a file is never touched.
QString UnnamableInputReason(const QString& path);
