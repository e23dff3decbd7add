/*
 * Checks a converted working file and moves it to the name the user sees. PromoteResult runs
 * CheckResult, and runs SaveResult only when the check found no failure. Each returns a failure
 * text or empty, and each appends the issues that do not fail the file to the shared problems
 * list. CheckResult measures the working file's audio, copies the input's tags, measures again and
 * compares the result with the input's length. SaveResult copies metadata, syncs the file, renames
 * it and syncs the folder.
 */
#include "convert/ResultPromotion.h"

#include "convert/Mp3AudioLength.h"
#include "convert/TagCopy.h"
#include "platform/DurableFiles.h"
#include "platform/FileMetadata.h"
#include "platform/PathUtils.h"

#include <cmath>
#include <optional>

namespace {
// Tags are written in front of the audio; a tag write that runs out of room cuts the audio.
constexpr double TagWriteTolerance = 0.001;

// One decimal place, so 183.27 s shows as "183.3".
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
    const QString tagProblem = CopyTags(file.inputPath, file.workingFile);
    const std::optional<double> tagged = Mp3AudioSeconds(file.workingFile);
    // A length that moves by more than a millisecond after tagging means the tag write cut the
    // audio; this is reported as a full disk when the folder has no room left.
    if (tagProblem == TagCopyReason::ResultUnwritable || !tagged || std::abs(*tagged - *converted) > TagWriteTolerance)
        return ReasonOrFullDisk(TagCopyReason::ResultUnwritable, file.workingFile);
    // An unreadable input or a damaged tag still leaves a usable result.
    if (!tagProblem.isEmpty())
        problems.append(tagProblem);
    const std::optional<double> input = Mp3AudioSeconds(file.inputPath);
    // For a 200 s input the allowance is 0.3 + 0.005 × 200 = 1.3 s, so a 198.5 s result is a
    // mismatch; an input with no measurable audio is not compared.
    if (input && !LengthsMatch(*converted, *input)) {
        const QString mismatch = QStringLiteral("the result lasts %1 s, the input %2 s: part of the input could not be read")
                                     .arg(Seconds(*converted), Seconds(*input));
        if (file.replacesInput)
            return mismatch;
        problems.append(mismatch);
    }
    return {};
}

QString SaveResult(const ConvertedFile& file, QStringList& problems)
{
    const QString target = file.replacesInput ? file.inputPath : file.outputPath;
    if (file.replacesInput) {
        // A metadata failure stops before any rename, so the input stays untouched.
        const QString failure = CopyFileMetadata(file.inputPath, file.workingFile, problems);
        if (!failure.isEmpty())
            return failure;
    }
    // The data goes to the disk before the rename, so the final name is only ever moved onto
    // content that is already written.
    QString error = SyncFileToDisk(file.workingFile);
    if (!error.isEmpty())
        return QStringLiteral("the result could not be saved as %1: %2").arg(target, error);
    error = RenameOver(file.workingFile, target);
    if (error.isEmpty()) {
        SyncFolderToDisk(FolderOfPath(target));
        return {};
    }
    // When the input cannot be replaced, the result is kept under its numbered name and the file
    // still counts as converted.
    if (file.replacesInput && RenameOver(file.workingFile, file.outputPath).isEmpty()) {
        SyncFolderToDisk(FolderOfPath(file.outputPath));
        problems.append(QStringLiteral("the original could not be replaced: %1; the result is kept as %2")
                            .arg(error, file.outputPath));
        return {};
    }
    // Both renames failed, and the first rename's error is the one reported.
    return QStringLiteral("the result could not be saved as %1: %2").arg(target, error);
}
}  // namespace

QString PromoteResult(const ConvertedFile& file, QStringList& problems)
{
    const QString failure = CheckResult(file, problems);
    return failure.isEmpty() ? SaveResult(file, problems) : failure;
}

QString ReasonOrFullDisk(const QString& reason, const QString& path)
{
    const QString folder = FolderOfPath(path);
    return DiskIsFull(folder) ? QStringLiteral("the disk or folder is full: no room is left in %1").arg(folder) : reason;
}
