// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/CaseFolding.h"

#include "platform/NativeNames.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The case of each character is swapped: "Probe" becomes "pROBE". A name without letters stays the
// same, so the lookup then finds the probe itself.
QString CaseSwapped(const QString& name)
{
    QString swapped = name;
    for (QChar& character : swapped)
        character = character.isUpper() ? character.toLower() : character.toUpper();
    return swapped;
}

QString InFolder(const QString& folder, const QString& name)
{
    // This avoids a doubled slash when the folder already ends in one.
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

bool Exists(const QString& path)
{
    struct stat status {};
    // lstat does not follow links, so a dangling link at `path` still counts as existing.
    return lstat(EncodeNativeName(path).constData(), &status) == 0;
}

// Whether the file made at `probe` is found at `lookup`.
std::optional<bool> ProbeFoundAt(const QString& probe, const QString& lookup)
{
    // A file that already stands at `lookup` would answer for the probe.
    if (Exists(lookup))
        return std::nullopt;
    // O_EXCL fails rather than reusing a file already named `probe`, so a file is never removed
    // that the probe did not make.
    const int descriptor =
        open(EncodeNativeName(probe).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return std::nullopt;
    // The descriptor is closed before the lookup. The probe is unlinked whatever the lookup finds.
    close(descriptor);
    const bool found = Exists(lookup);
    unlink(EncodeNativeName(probe).constData());
    return found;
}
}  // namespace

std::optional<bool> FolderFoldsCase(const QString& folder, const QString& probeName)
{
    // The probe is made under `probeName` and looked up with its letters in the other case.
    return ProbeFoundAt(InFolder(folder, probeName), InFolder(folder, CaseSwapped(probeName)));
}

std::optional<bool> FoldersAreOne(const QString& folder, const QString& other, const QString& probeName)
{
    // The same name is looked up in the other folder, so it is found only when both paths reach
    // one folder.
    return ProbeFoundAt(InFolder(folder, probeName), InFolder(other, probeName));
}
