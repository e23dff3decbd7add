// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/CaseFolding.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString CaseSwapped(const QString& name)
{
    QString swapped = name;
    for (QChar& character : swapped)
        character = character.isUpper() ? character.toLower() : character.toUpper();
    return swapped;
}

bool Exists(const QString& path)
{
    struct stat status {};
    return lstat(QFile::encodeName(path).constData(), &status) == 0;
}
}  // namespace

std::optional<bool> FolderFoldsCase(const QString& folder, const QString& probeName)
{
    const QString base = folder.endsWith(u'/') ? folder : folder + u'/';
    const QString probe = base + probeName;
    const QString swapped = base + CaseSwapped(probeName);
    // A file that already has the swapped name would answer for the probe.
    if (Exists(swapped))
        return std::nullopt;
    const int descriptor =
        open(QFile::encodeName(probe).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return std::nullopt;
    close(descriptor);
    const bool folds = Exists(swapped);
    unlink(QFile::encodeName(probe).constData());
    return folds;
}
