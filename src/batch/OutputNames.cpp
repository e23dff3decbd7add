// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/OutputNames.h"

#include "platform/FileIdentity.h"
#include "platform/PathUtils.h"

#include <QFile>

#include <sys/stat.h>

namespace {
const QString Mp3Extension = QStringLiteral(".mp3");

QString BaseName(const QString& inputPath)
{
    // For example, "/music/Song.flac" gives "Song".
    return StripExtension(FileNameOfPath(inputPath));
}
}  // namespace

QString ResultFolder(const QString& inputPath, bool saveToFolder, const QString& folderText)
{
    // The folder text is used as typed. OutputPath appends the name directly, so a text without a
    // trailing separator runs into the file name.
    return saveToFolder ? folderText : FolderOfPath(inputPath) + u'/';
}

QString OutputPath(const QString& resultFolder, const QString& inputPath, const QString& number)
{
    // For example, "/out/", "Song" and "2" give "/out/Song2.mp3".
    return CollapseBackslashes(resultFolder + BaseName(inputPath) + number + Mp3Extension);
}

bool IsSameFile(const QString& path, const QString& other)
{
    const std::optional<FileIdentity> first = IdentityOf(path);
    const std::optional<FileIdentity> second = IdentityOf(other);
    // If either path has no identity, for example because no file stands there yet, this gives
    // false.
    return first && second && first->IsSameFile(*second);
}

bool OutputNamesTheInput(const QString& outputPath, const QString& inputPath)
{
    if (IsSameFile(outputPath, inputPath))
        return true;
    // A name matching in any letter case counts only when both folders are one folder by identity,
    // so "/a/Song.MP3" and "/b/Song.mp3" differ.
    return FileNameOfPath(outputPath).compare(FileNameOfPath(inputPath), Qt::CaseInsensitive) == 0
           && IsSameFile(FolderOfPath(outputPath), FolderOfPath(inputPath));
}

bool PathIsTaken(const QString& path)
{
    struct stat status {};
    // lstat looks at the link itself, so a link whose target is gone still takes the name.
    return lstat(QFile::encodeName(path).constData(), &status) == 0;
}

QString FreeNumberedOutputPath(const QString& resultFolder, const QString& inputPath,
                               const std::function<bool(const QString&)>& claimed)
{
    // Numbering starts at 1 and has no bound. `claimed` keeps two results of one batch, neither
    // written yet, from picking the same name.
    for (int number = 1;; ++number) {
        const QString candidate = OutputPath(resultFolder, inputPath, QString::number(number));
        if (!PathIsTaken(candidate) && !claimed(candidate))
            return candidate;
    }
}
