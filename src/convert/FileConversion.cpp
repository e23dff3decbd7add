// SPDX-License-Identifier: GPL-3.0-or-later
#include "convert/FileConversion.h"

#include "platform/ErrorReport.h"
#include "convert/BatchFiles.h"
#include "convert/BatchOutcome.h"
#include "convert/GetBitrate.h"
#include "convert/LameInfoFrame.h"
#include "convert/LargestSoxOutput.h"
#include "convert/LoudnessTags.h"
#include "convert/Mp3StreamFormat.h"
#include "convert/OutputNames.h"
#include "convert/FileSoxRun.h"
#include "convert/ResultPromotion.h"
#include "convert/ToolDeployment.h"
#include "convert/UnnamableInput.h"
#include "convert/WorkingFiles.h"
#include "platform/DurableFiles.h"
#include "platform/PathUtils.h"
#include "platform/PrivateTempFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QTimer>

namespace {
const QString ProbeExtension = QStringLiteral(".txt");
const QString ResultExtension = QStringLiteral(".mp3");
}  // namespace

FileConversion::FileConversion(const Batch& batch, int listIndex, QObject* parent)
    : QObject(parent), batch_(batch), listIndex_(listIndex)
{
}

FileConversion::~FileConversion()
{
    // Working files go also when the conversion is destroyed without End having run.
    delete child_;
    RemoveWorkingFiles();
}

void FileConversion::Start(BatchControls& controls)
{
    // When Line returns false, nothing has been read and no outcome is recorded; only Finished
    // follows.
    if (!batch_.procedure.Line(112, [&] { inputPath_ = controls.FileText(listIndex_); })) {
        EmitFinishedLater();
        return;
    }
    // A name that cannot be used fails the file before anything is read or claimed.
    failure_ = UnnamableInputReason(inputPath_);
    if (!failure_.isEmpty())
        return Finish();
    sourcePath_ = inputPath_;
    // The identity of the input as it was read is taken first. The hard-link count and the
    // promotion rely on it.
    readVersion_ = IdentityOf(inputPath_);
    // A later listing of the same file is skipped, so one file is never converted twice in one
    // batch.
    const QString earlier = batch_.files.EarlierEntryOfSameFile(listIndex_);
    if (!earlier.isEmpty()) {
        Skip(QStringLiteral("the same file as %1, which is listed before it").arg(earlier));
        return;
    }
    ReadChoicesAndNames(controls);
    // Only a result that replaces its input can already stand at the input's path, so the journal
    // is asked only then.
    if (replacesInput_ && batch_.journal.HoldsResultAt(sourcePath_, choices_)) {
        Skip(QStringLiteral("already converted with these settings by a batch that was interrupted"));
        return;
    }
    // An empty rate means the input's own rate, which only the probe can find.
    if (bitRate_.isEmpty())
        StartProbe();
    else
        StartSox();
}

void FileConversion::ReadChoicesAndNames(BatchControls& controls)
{
    NumberedProcedure& procedure = batch_.procedure;
    bool besideOriginal = false;
    procedure.Line(118, [&] {
        besideOriginal = !controls.SaveToFolderSelected();
        resultFolder_ = ResultFolder(inputPath_, !besideOriginal, controls.OutputFolderTextFor(listIndex_));
        outputPath_ = OutputPath(resultFolder_, inputPath_);
    });
    procedure.Line(120, [&] {
        // A "kbps" entry gives its number at once; the input's own rate needs a probe.
        if (controls.BitrateIndex() > 0)
            bitRate_ = GetBitrateCombo(controls.BitrateText(), inputPath_, batch_.progress, batch_.dialogs);
    });
    procedure.Line(122, [&] { ChooseResultName(besideOriginal); });
    procedure.Line(124, [&] {
        const QString folder = FolderOfPath(outputPath_);
        // The shared set makes each output folder be tidied once per batch, however many files
        // share it.
        if (!batch_.tidiedFolders.contains(folder)) {
            RemoveAbandonedWorkingFiles(folder);
            batch_.tidiedFolders.insert(folder);
        }
        workingResult_ = NewWorkingPath(folder, ResultExtension);
    });
    // The bit rate is kept as the text the user chose, since the journal compares choices by that
    // text.
    choices_ = {controls.BassAmount(), controls.TrebleAmount(), controls.BitrateText()};
}

void FileConversion::ChooseResultName(bool besideOriginal)
{
    BatchFiles& files = batch_.files;
    if (OutputNamesTheInput(outputPath_, inputPath_)) {
        // The result takes the input's own name at the end, in the folder of the file a link
        // leads to, so that the link stays a link; until then it needs a name of its own.
        replacesInput_ = true;
        // The canonical path makes a linked entry's result replace the file the link leads to.
        // Claiming it keeps later entries from choosing that name.
        sourcePath_ = QFileInfo(inputPath_).canonicalFilePath();
        resultFolder_ = FolderOfPath(sourcePath_) + u'/';
        files.Claim(sourcePath_);
        outputPath_ = FreeNumberedOutputPath(resultFolder_, sourcePath_, files.Claimed());
        // The count includes this name: 2 links means one other name, and 4 links gives "3 other
        // names".
        if (readVersion_ && readVersion_->links == 2)
            problems_.append(QStringLiteral("it has another name (a hard link), which keeps the original"));
        else if (readVersion_ && readVersion_->links > 2)
            problems_.append(QStringLiteral("it has %1 other names (hard links), which keep the original")
                                 .arg(readVersion_->links - 1));
    } else if (files.Claimed().contains(outputPath_)
               || (besideOriginal ? PathIsTaken(outputPath_) : files.IsInput(outputPath_))) {
        // Beside the original a result replaces nothing but its own input; in a chosen folder
        // it replaces an older file, but never another input or result of this batch.
        const QString taken = outputPath_;
        outputPath_ = FreeNumberedOutputPath(resultFolder_, inputPath_, files.Claimed());
        problems_.append(QStringLiteral("%1 is another file, so the result was saved as %2").arg(taken, outputPath_));
    }
    // The final name is claimed in every case, so later entries number around it.
    files.Claim(outputPath_);
}

void FileConversion::StartProbe()
{
    bool running = false;
    batch_.procedure.Line(120, [&] {
        probeOutput_ = NewWorkingPath(InstanceFolder(), ProbeExtension);
        child_ = new ChildProcess(this);
        connect(child_, &ChildProcess::Finished, this, &FileConversion::ProbeEnded);
        // A start result of 0 means the child is running. Otherwise ProbeEnded runs at once and
        // finds no output.
        running = child_->Start(ProbeCommand(inputPath_, probeOutput_)) == 0;
    });
    if (!running)
        ProbeEnded();
}

void FileConversion::ProbeEnded()
{
    // After End, a child's late signal must not start anything more.
    if (ended_)
        return;
    QString found;
    batch_.procedure.Line(120, [&] {
        found = BitrateInProbeFile(probeOutput_);
        // The default rate is for a probe that ran and found none; a probe whose output was lost
        // must not lower the rate in silence.
        const QString folder = QFileInfo(probeOutput_).path();
        if (found.isEmpty() && (DiskIsFull(folder) || !QFileInfo(probeOutput_).isFile()))
            failure_ = ReasonOrFullTemporaryFolder(
                QStringLiteral("its bit rate could not be read: ffmpeg could not run or write %1").arg(probeOutput_),
                folder);
        QFile::remove(probeOutput_);
    });
    // A failure set above stops the file in StartSox, so this rate is then never used.
    bitRate_ = UsableBitrate(found);
    StartSox();
}

void FileConversion::StartSox()
{
    if (ended_)
        return;
    if (!failure_.isEmpty()) {
        Finish();
        return;
    }
    // This is checked only once the rate is known, so a probe may have run for a file that then
    // fails here.
    if (choices_.bass == 0 && choices_.treble == 0) {
        failure_ = QStringLiteral("the bass and treble changes were both set to 0");
        Finish();
        return;
    }
    QStringList arguments;
    const bool planned = batch_.procedure.Line(126, [&] {
        guardFolder_ = PrivateTempFolder();
        arguments = FileSoxArguments(sourcePath_, workingResult_, choices_.bass, choices_.treble, bitRate_, guardFolder_);
    });
    // When the arguments could not be planned, the file fails as if sox had not started.
    if (planned) {
        // The probe's child may be the one whose end called this.
        if (child_)
            child_->deleteLater();
        child_ = new ChildProcess(this);
        connect(child_, &ChildProcess::Finished, this, &FileConversion::SoxEnded);
        const ChildCommand sox{StagedSoxPath(), arguments, {}, {FolderOfPath(workingResult_), guardFolder_},
                               LargestSoxOutput(sourcePath_)};
        if (child_->Start(sox) == 0)
            return;
    }
    failure_ = QStringLiteral("sox could not be started");
    Finish();
}

void FileConversion::SoxEnded()
{
    if (ended_)
        return;
    const int status = child_->Result();
    const QByteArray errors = child_->ErrorOutput();
    // A non-zero status or a FAIL line makes sox's output the reason. A zero status with an empty
    // result still fails.
    if (status != 0 || !SoxFailLine(errors).isEmpty())
        failure_ = ShortReason(errors, status);
    else if (QFileInfo(workingResult_).size() <= 0)
        failure_ = QStringLiteral("sox wrote no audio");
    // A failure is reworded with the working result and guard folder in view. Success goes on to
    // write the gapless info, which can itself fail.
    if (!failure_.isEmpty())
        failure_ = SoxFailureReason(failure_, workingResult_, guardFolder_);
    else
        failure_ = AddGaplessInfo();
    // Loudness is measured only for a good result whose input carries loudness tags.
    if (failure_.isEmpty() && HasLoudnessTags(sourcePath_))
        StartLoudnessMeasure();
    else
        Finish();
}

QString FileConversion::AddGaplessInfo()
{
    // Players that honour the info frame play the song's samples and no more.
    const std::optional<ResultSong> song = FileSoxResultSong(sourcePath_, bitRate_);
    // When the input's song cannot be decoded, no info frame is written, and that is not a
    // failure.
    if (!song)
        return {};
    const QString error = AddLameInfoFrame(workingResult_, song->samples, song->sourceSampleRate);
    return error.isEmpty() ? error
                           : ReasonOrFullDisk(QStringLiteral("its gapless timing could not be written: %1").arg(error),
                                              workingResult_);
}

void FileConversion::StartLoudnessMeasure()
{
    // A measure that cannot be taken leaves the loudness unknown; the tags then say so.
    const std::optional<Mp3StreamFormat> format = ReadMp3StreamFormat(workingResult_);
    // Without a readable format, or when the decode cannot start, the file finishes with its
    // loudness unknown.
    if (format) {
        decodedAudio_ = NewWorkingPath(InstanceFolder(), QStringLiteral(".f32"));
        // The sox child may still be in the middle of its Finished signal, so it is deleted later
        // rather than at once.
        child_->deleteLater();
        child_ = new ChildProcess(this);
        connect(child_, &ChildProcess::Finished, this, &FileConversion::LoudnessDecodeEnded);
        if (child_->Start(FloatDecodeCommand(workingResult_, decodedAudio_)) == 0)
            return;
    }
    Finish();
}

void FileConversion::LoudnessDecodeEnded()
{
    if (ended_)
        return;
    const std::optional<Mp3StreamFormat> format = ReadMp3StreamFormat(workingResult_);
    // The loudness is taken only when the decode exited with 0 and the result's format is still
    // readable.
    if (child_->Result() == 0 && format)
        loudness_ = MeasureFloatSamples(decodedAudio_, format->channels, format->sampleRate);
    QFile::remove(decodedAudio_);
    Finish();
}

void FileConversion::Finish()
{
    QStringList problems;
    batch_.procedure.Line(130, [&] {
        if (failure_.isEmpty()) {
            // The journal records the result through this callback during promotion, before the
            // result takes the input's name.
            const ResultRecorder record = [this](const FileIdentity& result) {
                return batch_.journal.Record(sourcePath_, result, choices_);
            };
            failure_ = PromoteResult(
                {sourcePath_, workingResult_, outputPath_, replacesInput_, readVersion_, loudness_}, problems, record);
        }
        // What was known of the result before it was saved holds only once it is saved.
        if (failure_.isEmpty())
            problems = problems_ + problems;
        for (const QString& problem : problems)
            batch_.outcome.AddWarning(listIndex_, inputPath_, problem);
        if (failure_.isEmpty())
            batch_.outcome.AddConverted(listIndex_);
        else
            batch_.outcome.AddFailure(listIndex_, inputPath_, failure_);
    });
    // Working files are removed only after the promotion, which may have moved the working result
    // into place.
    batch_.procedure.Line(132, [&] { RemoveWorkingFiles(); });
    batch_.progress.FileFinished(listIndex_, inputPath_, failure_, problems.join(QStringLiteral("; ")));
    EmitFinishedLater();
}

void FileConversion::Skip(const QString& reason)
{
    // A skipped file claims nothing in the journal and starts no child.
    batch_.outcome.AddSkipped(listIndex_, inputPath_, reason);
    batch_.progress.FileSkipped(listIndex_, inputPath_, reason);
    EmitFinishedLater();
}

void FileConversion::End()
{
    if (ended_)
        return;
    // The flag is set before the child is ended, so the handlers ignore the signal it sends.
    // Waiting lets its files be removed after it stops.
    ended_ = true;
    if (child_) {
        child_->End();
        child_->WaitForEnd();
    }
    RemoveWorkingFiles();
    EmitFinishedLater();
}

void FileConversion::RemoveWorkingFiles()
{
    // Paths never made stay empty and are passed over.
    for (const QString& path : {workingResult_, probeOutput_, decodedAudio_})
        if (!path.isEmpty())
            QFile::remove(path);
}

void FileConversion::EmitFinishedLater()
{
    // The batch starts the next file from this signal; queued, so that files that end at once
    // do not nest one start inside another.
    QTimer::singleShot(0, this, &FileConversion::Finished);
}
