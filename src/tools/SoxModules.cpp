// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/SoxModules.h"

// Of the module folder, only libsox_fmt_mp3.so stays readable to sox.
std::shared_ptr<const FolderReadLimit> SoxModuleLimit()
{
    return FolderReadLimit::Current(QStringLiteral(SOX_MODULE_FOLDER), {QStringLiteral("libsox_fmt_mp3.so")});
}
