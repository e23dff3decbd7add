// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/ResultPromotion.h"

#include "mp3/Mp3AudioLength.h"
#include "mp3/Mp3Frames.h"
#include "tags/TagCopy.h"
#include "platform/ContentHash.h"
#include "platform/DurableFiles.h"
#include "platform/FileMetadata.h"
#include "platform/PathUtils.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <optional>

namespace {
// Tags are written in front of the audio; a tag write that runs out of room cuts the audio.
constexpr double TagWriteTolerance = 0.001;

// The system's words for an error number, as sox prints them.
QString ErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Why the temporary folder `folder` takes no more working files, naming the variables that move it.
QString TemporaryFolderReason(const QString& folder, FolderRoom room)
{
    const QString moves = QStringLiteral(" (TEMP or TMPDIR moves it)");
    switch (room) {
    case FolderRoom::NoInodes:
        return QStringLiteral("the temporary folder is full: no more files can be made in %1, as its file system has "
                              "no free inodes")
                   .arg(folder)
               + moves;
    case FolderRoom::NotWritable:
        return QStringLiteral("the temporary folder cannot be written: %1 is read-only or not yours to write").arg(folder)
               + moves;
    default:
        return QStringLiteral("the temporary folder is full: no room is left in %1").arg(folder) + moves;
    }
}

QString Seconds(double seconds)
{
    return QString::number(seconds, 'f', 1);
}

QString CheckResult(const ConvertedFile& file, QStringList& problems)
{
    const std::optional<double> converted = Mp3AudioSeconds(file.workingFile);
    if (!converted)
        return QStringLiteral("sox wrote no audio");
    // The tags go on while the result still has its working name, so no result ever stands
    // under its final name without them.
    const QString tagProblem = CopyTags(file.inputPath, file.workingFile, file.loudness, &problems);
    const std::optional<double> tagged = Mp3AudioSeconds(file.workingFile);
    if (tagProblem == TagCopyReason::ResultUnwritable || !tagged || std::abs(*tagged - *converted) > TagWriteTolerance)
        return ReasonOrFullDisk(TagCopyReason::ResultUnwritable, file.workingFile);
    if (!tagProblem.isEmpty())
        problems.append(tagProblem);
    // Audio of another kind is read by sox as such; its frame count says nothing of its length.
    // Under an MP3 name that is worth a word, and no such file is replaced unchecked.
    QString mismatch;
    if (!StartsWithMp3Audio(file.inputPath)) {
        if (FarTooShortForItsSize(file.inputPath, *converted))
            return QStringLiteral("it holds no song: what sox read of it lasts %1 s, far less than a file of its size")
                .arg(Seconds(*converted));
        if (file.inputPath.endsWith(QStringLiteral(".mp3"), Qt::CaseInsensitive))
            mismatch = QStringLiteral("it is not MP3 audio, whatever its name says, so the result could not be checked "
                                      "against it");
    } else if (const std::optional<double> input = Mp3AudioSeconds(file.inputPath);
               input && !LengthsMatch(*converted, *input)) {
        mismatch = QStringLiteral("the result lasts %1 s, the input %2 s: part of the input could not be read")
                       .arg(Seconds(*converted), Seconds(*input));
    }
    if (mismatch.isEmpty())
        return {};
    if (file.replacesInput)
        return mismatch;
    problems.append(mismatch);
    return {};
}

// A rename stands on the disk only once its folder is written through; the result is saved
// all the same, but the user should know that a power cut could still undo it.
void SyncRenameToDisk(const QString& path, QStringList& problems)
{
    const QString folder = FolderOfPath(path);
    const QString error = SyncFolderToDisk(folder);
    if (!error.isEmpty())
        problems.append(QStringLiteral("its name was saved, but %1 could not be written through to the disk (%2), so "
                                       "a power cut could still lose it")
                            .arg(folder, error));
}

ReplaceMoment& ReplaceMomentHook()
{
    static ReplaceMoment moment;
    return moment;
}

QString NotSavedAs(const QString& target, const QString& error)
{
    return QStringLiteral("the result could not be saved as %1: %2").arg(target, error);
}

bool InputIsAsRead(const ConvertedFile& file)
{
    const std::optional<FileIdentity> now = IdentityOf(file.inputPath);
    return file.readVersion && now && now->IsSameVersion(*file.readVersion);
}

// The last look before the input is replaced: where a disk's inode numbers and times are only
// the driver's guess, its content decides.
bool InputIsStillAsRead(const ConvertedFile& file)
{
    if (!InputIsAsRead(file))
        return false;
    return !IdentityIsOnlyAHint(FolderOfPath(file.inputPath)) || ContentHashOf(file.inputPath) == file.readContent;
}

// Puts the result in its input's place. Where the file system can swap two files, the result
// and the input change places in one step and the file that left is checked: a new version
// that another program put there since the last look goes back at once, and wins.
QString ReplaceInput(const ConvertedFile& file)
{
    QString error;
    switch (ExchangeFiles(file.workingFile, file.inputPath, &error)) {
    case Exchange::Done: {
        // The swap itself gives the file that left a new change time; the rest must be as read.
        const std::optional<FileIdentity> left = IdentityOf(file.workingFile);
        if (left && file.readVersion && left->IsSameWrite(*file.readVersion)) {
            QFile::remove(file.workingFile);
            return {};
        }
        QString back;
        if (ExchangeFiles(file.workingFile, file.inputPath, &back) != Exchange::Done)
            return QStringLiteral("it changed while it was being replaced, and the new version could not be put back "
                                  "(%1): it is kept as %2")
                .arg(back, file.workingFile);
        return InputChangedReason;
    }
    case Exchange::Unsupported:
        return RenameOver(file.workingFile, file.inputPath);
    case Exchange::Failed:
        break;
    }
    return error;
}

// Replaces the input with the recorded result, once `keeper` has kept the input; `replaced`
// tells whether the input left its name.
QString PutInPlace(const ConvertedFile& file, const QByteArray& result, const InputKeeper& keeper,
                   QStringList& problems, bool* replaced)
{
    if (!InputIsStillAsRead(file))
        return InputChangedReason;
    // Its second name in the Trash moves the input's change time; the swap below still checks
    // that the file that leaves is the version that was read.
    if (keeper.keep) {
        const QString unkept = keeper.keep(result);
        if (!unkept.isEmpty())
            return QStringLiteral("the original was not replaced, since it could not be kept in the Trash: %1")
                .arg(unkept);
    }
    if (ReplaceMomentHook())
        ReplaceMomentHook()(file.inputPath);
    const QString error = ReplaceInput(file);
    if (error.isEmpty()) {
        *replaced = true;
        SyncRenameToDisk(file.inputPath, problems);
        return {};
    }
    if (error == InputChangedReason)
        return error;
    if (RenameToNewName(file.workingFile, file.outputPath).isEmpty()) {
        SyncRenameToDisk(file.outputPath, problems);
        problems.append(QStringLiteral("the original could not be replaced: %1; the result is kept as %2")
                            .arg(error, file.outputPath));
        return {};
    }
    return NotSavedAs(file.inputPath, error);
}

QString SaveResult(const ConvertedFile& file, QStringList& problems, const ResultRecorder& recordResult,
                   const InputKeeper& keeper)
{
    const QString target = file.replacesInput ? file.inputPath : file.outputPath;
    if (file.replacesInput) {
        const QString failure = CopyFileMetadata(file.inputPath, file.workingFile, problems);
        if (!failure.isEmpty())
            return failure;
    }
    QString error = SyncFileToDisk(file.workingFile);
    if (!error.isEmpty())
        return NotSavedAs(target, error);
    // Whatever changed the input since it was read (a new version saved over it, a tag editor)
    // wins over a conversion of the old version.
    if (!InputIsAsRead(file))
        return InputChangedReason;
    if (!file.replacesInput) {
        // Any other name was free when it was chosen: what stands there now is another's file.
        error = file.replacesOlderFile ? RenameOver(file.workingFile, target) : RenameToNewName(file.workingFile, target);
        if (!error.isEmpty())
            return NotSavedAs(target, error);
        SyncRenameToDisk(target, problems);
        return {};
    }
    // No original is replaced unless a batch run again after an interruption can tell the
    // result from the original.
    const std::optional<QByteArray> result = ContentHashOf(file.workingFile);
    const QString unrecorded = result ? recordResult(*result) : QStringLiteral("the result could not be read");
    if (!unrecorded.isEmpty())
        return QStringLiteral("the original was not replaced, since the result could not be recorded as done: %1")
            .arg(unrecorded);
    bool replaced = false;
    const QString failure = PutInPlace(file, *result, keeper, problems, &replaced);
    if (!replaced && keeper.release)
        keeper.release();
    return failure;
}
}  // namespace

void SetReplaceMomentForTests(ReplaceMoment moment)
{
    ReplaceMomentHook() = std::move(moment);
}

QString PromoteResult(const ConvertedFile& file, QStringList& problems, const ResultRecorder& recordResult,
                      const InputKeeper& keeper)
{
    const QString failure = CheckResult(file, problems);
    return failure.isEmpty() ? SaveResult(file, problems, recordResult, keeper) : failure;
}

QString ReasonOrFullDisk(const QString& reason, const QString& path)
{
    const QString folder = FolderOfPath(path);
    return DiskIsFull(folder) ? QStringLiteral("the disk or folder is full: no room is left in %1").arg(folder) : reason;
}

QString ReasonOrFullTemporaryFolder(const QString& reason, const QString& folder)
{
    const FolderRoom room = RoomInFolder(folder);
    return room == FolderRoom::Enough ? reason : TemporaryFolderReason(folder, room);
}

QString SoxFailureReason(const QString& soxReason, const QString& workingFile, const QString& guardFolder)
{
    const std::optional<qint64> limit = FileSizeLimit();
    if (limit && (QFileInfo(workingFile).size() >= *limit || soxReason.endsWith(ErrorText(EFBIG))))
        return QStringLiteral("the file-size limit of %1 bytes (ulimit -f) stopped sox").arg(*limit);
    // sox frees its guard's copy as it ends, so a folder it filled is no longer full afterwards;
    // one without free inodes stays so.
    if (soxReason.contains(QStringLiteral("temporary file"))
        && soxReason.endsWith(ErrorText(ENOSPC)))
        return TemporaryFolderReason(guardFolder, RoomInFolder(guardFolder) == FolderRoom::NoInodes ? FolderRoom::NoInodes
                                                                                                    : FolderRoom::NoSpace);
    return ReasonOrFullDisk(ReasonOrFullTemporaryFolder(soxReason, guardFolder), workingFile);
}
