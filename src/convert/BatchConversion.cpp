#include "convert/BatchConversion.h"

#include "app/ErrorReport.h"
#include "convert/BatchOutcome.h"
#include "convert/GetBitrate.h"
#include "convert/LowBitrateSampleRate.h"
#include "convert/Mp3AudioLength.h"
#include "convert/Mp3StreamFormat.h"
#include "convert/OutputNames.h"
#include "convert/Shell32.h"
#include "convert/SoxCommandLine.h"
#include "convert/TagCopy.h"
#include "convert/ToolDeployment.h"
#include "convert/WorkingFiles.h"
#include "platform/DurableFiles.h"
#include "platform/PathUtils.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cmath>

namespace {
const QString SlidersAtZeroMessage =
    QStringLiteral("The increase/decrease is set to 0. Please move slider to set increase/decrease and try again.");
const QString NoFilesMessage = QStringLiteral("No files added.");
const QString NoFolderMessage = QStringLiteral("Folder does not exist. Please select another folder.");
const QString DefaultCaption = QStringLiteral("Progress Bar");
const QString Mp3Extension = QStringLiteral(".mp3");
// Tags are written in front of the audio; a tag write that runs out of room cuts the audio.
constexpr double TagWriteTolerance = 0.001;

QString Seconds(double seconds)
{
    return QString::number(seconds, 'f', 1);
}
}  // namespace

void BatchConversion::PushButton2_Click()
{
    if (isConverting_)
        return;
    isConverting_ = true;
    stopRequested_ = false;
    tidiedFolders_.clear();
    NumberedProcedure procedure(dialogs_, ErrorLocation::PushButton2_Click);
    BatchOutcome outcome;
    bool valid = false;
    bool deployed = false;
    QString toolProblem;
    int fileCount = 0;
    procedure.Line(100, [&] { valid = ChoicesAreValid(); });
    if (valid) {
        procedure.Line(102, [&] { progress_.SetBusyPointer(true); });
        procedure.Line(104, [&] {
            toolProblem = DeployTools();
            deployed = toolProblem.isEmpty();
        });
        procedure.Line(106, [&] {
            if (!toolProblem.isEmpty())
                ShowMessage(toolProblem);
        });
        if (deployed) {
            procedure.Line(108, [&] { fileCount = controls_.FileCount(); });
            for (int index = 1; index <= fileCount && !stopRequested_; ++index)
                ConvertFile(procedure, index, fileCount, outcome);
        }
        procedure.Line(134, [&] { RemoveSoxTools(); });
        procedure.Line(136, [&] { progress_.SetBusyPointer(false); });
        procedure.Line(138, [&] { progress_.SetProgressValue(0); });
        procedure.Line(140, [&] { progress_.SetProgressCaption(DefaultCaption); });
        procedure.Line(142, [&] {
            if (deployed && !stopRequested_)
                ShowMessage(outcome.ClosingMessage());
        });
    }
    isConverting_ = false;
}

void BatchConversion::Stop()
{
    if (!isConverting_)
        return;
    stopRequested_ = true;
    EndRunningChild();
}

bool BatchConversion::ChoicesAreValid()
{
    if (controls_.BassAmount() == 0 && controls_.TrebleAmount() == 0) {
        ShowMessage(SlidersAtZeroMessage);
        return false;
    }
    if (controls_.FileCount() <= 0) {
        ShowMessage(NoFilesMessage);
        return false;
    }
    if (!controls_.SaveBesideOriginalSelected() && !IsFolder(controls_.OutputFolderText())) {
        ShowMessage(NoFolderMessage);
        return false;
    }
    return true;
}

void BatchConversion::ShowMessage(const QString& text)
{
    dialogs_.ShowMessage(title_, text, Dialogs::Icon::None);
}

void BatchConversion::ConvertFile(NumberedProcedure& procedure, int index, int fileCount, BatchOutcome& outcome)
{
    FileJob job;
    procedure.Line(110, [&] {
        QCoreApplication::processEvents();
        progress_.SetBusyPointer(true);
    });
    if (!procedure.Line(112, [&] { job.inputPath = controls_.FileText(index); }))
        return;
    procedure.Line(114, [&] { progress_.SetProgressValue(index / double(fileCount) * 100); });
    procedure.Line(116, [&] {
        progress_.SetProgressCaption(QStringLiteral("Processing: ") + FileNameOfPath(job.inputPath));
        QCoreApplication::processEvents();
    });
    procedure.Line(118, [&] {
        job.resultFolder =
            ResultFolder(job.inputPath, controls_.SaveToFolderSelected(), controls_.OutputFolderText());
        job.outputPath = OutputPath(job.resultFolder, job.inputPath);
    });
    procedure.Line(120, [&] {
        job.bitRate = controls_.BitrateIndex() > 0
                          ? GetBitrateCombo(controls_.BitrateText(), job.inputPath, progress_, dialogs_)
                          : GetBitrateOfMP3(job.inputPath, progress_, dialogs_);
        if (const std::optional<Mp3StreamFormat> format = ReadMp3StreamFormat(job.inputPath))
            job.sampleRate = LowBitrateSampleRate(job.bitRate.toInt(), format->sampleRate, format->channels);
    });
    procedure.Line(122, [&] {
        // The result takes the input's own name at the end; until then it needs a name of its own.
        if (OutputNamesTheInput(job.outputPath, job.inputPath)) {
            job.replacesInput = true;
            job.originalName = job.inputPath;
            job.outputPath = FreeNumberedOutputPath(job.resultFolder, job.inputPath);
        }
    });
    procedure.Line(124, [&] {
        const QString folder = FolderOfPath(job.outputPath);
        if (!tidiedFolders_.contains(folder)) {
            RemoveAbandonedWorkingFiles(folder);
            tidiedFolders_.insert(folder);
        }
        job.temp1 = NewWorkingPath(folder, Mp3Extension);
        job.temp2 = NewWorkingPath(folder, Mp3Extension);
        job.temp3 = NewWorkingPath(folder, Mp3Extension);
        job.finished = NewWorkingPath(folder, Mp3Extension);
    });
    procedure.Line(126, [&] {
        const int bass = controls_.BassAmount();
        if (bass != 0)
            RunStage(job, BassEffect, bass, controls_.TrebleAmount() == 0, fileCount);
    });
    procedure.Line(128, [&] {
        const int treble = controls_.TrebleAmount();
        if (treble != 0)
            RunStage(job, TrebleEffect, treble, true, fileCount);
    });
    procedure.Line(130, [&] { PromoteResult(job, outcome); });
    procedure.Line(132, [&] { RemoveWorkingFiles(job); });
}

void BatchConversion::RunStage(FileJob& job, const QString& effect, int amount, bool lastStage, int fileCount)
{
    if (!job.failure.isEmpty() || stopRequested_)
        return;
    QString source = job.inputPath;
    // A second stage works on the first stage's result.
    if (job.hasResult) {
        const QString error = RenameOver(job.finished, job.temp3);
        if (!error.isEmpty()) {
            job.failure = error;
            job.hasResult = false;
            return;
        }
        source = job.temp3;
    }
    const std::array<QStringList, 2> passes = PassArguments(effect, amount);
    if (!passes[0].isEmpty()) {
        if (!RunPass(job, source, job.temp1, passes[0], std::nullopt, fileCount))
            return;
        // The first pass's result is handed to the second as a copy.
        FsoCopyFile(job.temp1, job.temp2);
        source = job.temp2;
    }
    // Resampling comes last of all, so that every effect still works on the full band.
    const std::optional<int> sampleRate = lastStage ? job.sampleRate : std::nullopt;
    job.hasResult = RunPass(job, source, job.finished, passes[1], sampleRate, fileCount);
    DeleteFileQuiet(job.temp1);
    DeleteFileQuiet(job.temp2);
}

bool BatchConversion::RunPass(FileJob& job, const QString& source, const QString& target,
                              const QStringList& passArgument, std::optional<int> sampleRate, int fileCount)
{
    const ChildCommand sox{StagedSoxPath(), SoxPassArguments(source, job.bitRate, target, passArgument, sampleRate),
                           {}};
    QByteArray errors;
    const int status =
        RunAndWaitWithProgress(sox, &progress_, progress_.ProgressCaption(),
                               static_cast<int>(std::nearbyint(progress_.ProgressValue())), fileCount, &errors);
    if (stopRequested_)
        return false;
    if (IsStartFailure(status))
        job.failure = QStringLiteral("sox could not be started");
    else if (status != 0 || !SoxFailLine(errors).isEmpty())
        job.failure = ShortReason(errors, status);
    else if (QFileInfo(target).size() <= 0)
        job.failure = QStringLiteral("sox wrote no audio");
    if (!job.failure.isEmpty() && DiskIsFull(FolderOfPath(target)))
        job.failure = DiskFullReason(target);
    return job.failure.isEmpty();
}

void BatchConversion::PromoteResult(FileJob& job, BatchOutcome& outcome)
{
    if (stopRequested_)
        return;
    if (job.failure.isEmpty() && !job.hasResult)
        job.failure = QStringLiteral("the bass and treble changes were both set to 0");
    if (job.failure.isEmpty())
        CheckResult(job, outcome);
    if (job.failure.isEmpty())
        SaveResult(job, outcome);
    if (!job.failure.isEmpty())
        outcome.AddFailure(job.inputPath, job.failure);
}

void BatchConversion::CheckResult(FileJob& job, BatchOutcome& outcome)
{
    const std::optional<double> converted = Mp3AudioSeconds(job.finished);
    if (!converted) {
        job.failure = QStringLiteral("sox wrote no audio");
        return;
    }
    // The tags go on while the result still has its working name, so no result ever stands
    // under its final name without them.
    const QString tagProblem = CopyTags(job.inputPath, job.finished);
    const std::optional<double> tagged = Mp3AudioSeconds(job.finished);
    if (tagProblem == TagCopyReason::ResultUnwritable || !tagged || std::abs(*tagged - *converted) > TagWriteTolerance) {
        job.failure = DiskIsFull(FolderOfPath(job.finished)) ? DiskFullReason(job.finished)
                                                                     : TagCopyReason::ResultUnwritable;
        return;
    }
    if (!tagProblem.isEmpty())
        outcome.AddWarning(job.inputPath, tagProblem);
    const std::optional<double> input = Mp3AudioSeconds(job.inputPath);
    if (input && !LengthsMatch(*converted, *input)) {
        const QString mismatch = QStringLiteral("the result lasts %1 s, the input %2 s: part of the input could not be read")
                                     .arg(Seconds(*converted), Seconds(*input));
        // An incomplete result may stand beside the input, never in its place.
        if (job.replacesInput)
            job.failure = mismatch;
        else
            outcome.AddWarning(job.inputPath, mismatch);
    }
}

void BatchConversion::SaveResult(FileJob& job, BatchOutcome& outcome)
{
    const QString target = job.replacesInput ? job.originalName : job.outputPath;
    QString error = job.replacesInput ? CopyPermissions(job.inputPath, job.finished) : QString();
    if (error.isEmpty())
        error = SyncFileToDisk(job.finished);
    if (!error.isEmpty()) {
        job.failure = QStringLiteral("the result could not be saved as %1: %2").arg(target, error);
        return;
    }
    error = RenameOver(job.finished, target);
    if (error.isEmpty()) {
        SyncFolderToDisk(FolderOfPath(target));
        return;
    }
    if (job.replacesInput && RenameOver(job.finished, job.outputPath).isEmpty()) {
        SyncFolderToDisk(FolderOfPath(job.outputPath));
        outcome.AddWarning(job.inputPath, QStringLiteral("the original could not be replaced: %1; the result is kept as %2")
                                              .arg(error, job.outputPath));
        return;
    }
    job.failure = QStringLiteral("the result could not be saved as %1: %2").arg(target, error);
}

QString BatchConversion::DiskFullReason(const QString& path)
{
    return QStringLiteral("the disk or folder is full: no room is left in %1").arg(FolderOfPath(path));
}

void BatchConversion::RemoveWorkingFiles(const FileJob& job)
{
    for (const QString& path : {job.temp1, job.temp2, job.temp3, job.finished})
        if (!path.isEmpty())
            DeleteFileQuiet(path);
}
