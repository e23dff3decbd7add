// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/UnnamableInput.h"

#include "platform/NativeNames.h"

// Empty text when NameIsExact accepts the name, else the fixed reason the file is refused.
QString UnnamableInputReason(const QString& path)
{
    if (NameIsExact(path))
        return {};
    return QStringLiteral("its name is not valid UTF-8, so it cannot be opened by that name; rename it and try again");
}
