// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/FileConversion.h"

#include "batch/BatchLines.h"
#include "batch/FileSoxRun.h"
#include "batch/KeptOriginals.h"
#include "batch/OffThread.h"
#include "batch/OutputNames.h"
#include "batch/ResultPromotion.h"
#include "batch/UnnamableInput.h"
#include "batch/WorkingFiles.h"
#include "mp3/LameInfoFrame.h"
#include "mp3/Mp3StreamFormat.h"
#include "platform/NumberedProcedure.h"
#include "tags/LoudnessTags.h"
#include "tools/BitRateProbe.h"
#include "tools/LargestSoxOutput.h"
#include "tools/Mp3Decoder.h"
#include "tools/SoxCommandLine.h"
#include "tools/SoxErrorOutput.h"
#include "tools/ToolDeployment.h"
#include "platform/ContentHash.h"
#include "platform/DurableFiles.h"
#include "platform/PathUtils.h"
#include "platform/PrivateTempFolder.h"
#include "platform/RegularFile.h"

#include <QFile>
#include <QFileInfo>
#include <QTimer>

namespace {
const QString ProbeExtension = QStringLiteral(".txt");
const QString DecodedExtension = QStringLiteral(".f32");
// How long an ended child may take to go before its working files are removed all the same.
constexpr int ChildEndWait = 5000;  // ms
// How often a file that another batch works on is looked at again.
constexpr int ClaimRetryInterval = 100;  // ms
}  // namespace

FileConversion::FileConversion(const Batch& batch, int listIndex, QObject* parent)
    : QObject(parent), batch_(batch), listIndex_(listIndex)
{
}

FileConversion::~FileConversion()
{
    probe_.reset();
    child_.reset();
    conversion_.reset();
    // A result being saved is saved whole, or not at all, before its working file goes.
    work_.waitForFinished();
    RemoveWorkingFiles();
}

template <typename Work, typename Done>
void FileConversion::WorkOffThread(Work work, Done done)
{
    work_ = ::RunOffThread(this, std::move(work), [this, done = std::move(done)](std::exception_ptr error) mutable {
        if (finishing_)
            return;
        if (ended_ && !saving_) {
            RemoveWorkingFiles();
            EmitFinishedLater();
            return;
        }
        done(error);
    });
}

std::unique_ptr<ChildProcess> FileConversion::NewChild(void (FileConversion::*ended)())
{
    auto child = std::make_unique<ChildProcess>();
    connect(child.get(), &ChildProcess::Finished, this, ended);
    return child;
}

void FileConversion::Start()
{
    NumberedProcedure& procedure = batch_.procedure;
    QString input;
    if (!procedure.Line(BatchLine::ReadEntry, [&] { input = batch_.request.EntryWhenStarted(listIndex_); })) {
        outcome_ = FileOutcome::Failure(QStringLiteral("its entry in the list could not be read"));
        EmitFinishedLater();
        return;
    }
    plan_.inputPath = input;
    plan_.sourcePath = input;
    failure_ = UnnamableInputReason(input);
    if (failure_.isEmpty())
        failure_ = NotRegularFileReason(input);
    if (!failure_.isEmpty())
        return Finish();
    const QString earlier = batch_.planner.EarlierEntryOfSameFile(listIndex_);
    if (!earlier.isEmpty())
        return Skip(QStringLiteral("the same file as %1, which is listed before it").arg(earlier));
    const ConversionRequest& request = batch_.request;
    choices_ = {request.bass, request.treble, request.bitrate.Text()};
    procedure.Line(BatchLine::PlanNames, [&] { plan_ = batch_.planner.Plan(listIndex_, input); });
    if (plan_.replacesInput)
        return ClaimInput();
    readVersion_ = IdentityOf(input);
    StartWork();
}

void FileConversion::ClaimInput()
{
    if (ended_ || finishing_)
        return;
    const std::optional<FileIdentity> input = IdentityOf(plan_.sourcePath);
    if (!input)
        return StartWork();
    switch (claim_.TryClaim(batch_.journal.ClaimsFile(), *input)) {
    case FileClaim::State::Held:
        return CheckRecord();
    case FileClaim::State::TakenByAnother:
        // Another batch works on the file; what it makes of it decides what this one does.
        QTimer::singleShot(ClaimRetryInterval, this, &FileConversion::ClaimInput);
        return;
    case FileClaim::State::Failed:
        failure_ = QStringLiteral("it could not be claimed for this batch in %1: %2")
                       .arg(batch_.journal.ClaimsFile(), claim_.Error());
        return Finish();
    }
}

void FileConversion::CheckRecord()
{
    auto recorded = std::make_shared<RecordedAs>(RecordedAs::Nothing);
    WorkOffThread(
        [this, recorded] {
            readVersion_ = IdentityOf(plan_.sourcePath);
            readContent_ = ContentHashOf(plan_.sourcePath).value_or(QByteArray());
            if (!readContent_.isEmpty())
                *recorded = batch_.journal.Look(plan_.sourcePath, readContent_, choices_);
        },
        [this, recorded](std::exception_ptr error) {
            if (error)
                return Conclude(error, {});
            switch (*recorded) {
            case RecordedAs::InterruptedResult:
                return Skip(QStringLiteral("already converted with these settings by a batch that was interrupted"));
            case RecordedAs::RunningResult:
                return Skip(
                    QStringLiteral("already converted with these settings by another batch that ran at the same time"));
            case RecordedAs::ChangedSince:
                failure_ =
                    QStringLiteral("it changed since a batch with these settings converted it; it was left as it is");
                return Finish();
            case RecordedAs::Input:
            case RecordedAs::Nothing:
                break;
            }
            if (readContent_.isEmpty()) {
                failure_ = QStringLiteral("it could not be read");
                return Finish();
            }
            StartWork();
        });
}

void FileConversion::StartWork()
{
    const ConversionRequest& request = batch_.request;
    batch_.procedure.Line(BatchLine::TidyFolder, [&] {
        const QString folder = FolderOfPath(plan_.outputPath);
        if (!batch_.tidiedFolders.contains(folder)) {
            RemoveAbandonedWorkingFiles(folder);
            batch_.tidiedFolders.insert(folder);
        }
    });
    bitRate_ = request.bitrate.kbps;
    if (bitRate_.isEmpty())
        StartProbe();
    else
        PrepareSox();
}

void FileConversion::StartProbe()
{
    bool running = false;
    batch_.procedure.Line(BatchLine::StartProbe, [&] {
        probe_ = std::make_unique<BitRateProbe>(batch_.tools.Ffmpeg(),
                                                batch_.temporaryNames.Next(InstanceFolder(), ProbeExtension));
        connect(probe_.get(), &BitRateProbe::Finished, this, &FileConversion::ProbeEnded);
        probe_->Start(plan_.inputPath);
        running = true;
    });
    if (!running) {
        failure_ = QStringLiteral("its bit rate could not be read: ffmpeg could not run");
        Finish();
    }
}

void FileConversion::ProbeEnded()
{
    if (ended_)
        return;
    const ProbedBitRate probed = probe_->Result();
    batch_.procedure.Line(BatchLine::ReadProbe, [&] {
        // The default rate is for a probe that ran and found none; a probe whose output was lost
        // must not lower the rate in silence.
        if (probed.reportLost)
            failure_ = ReasonOrFullTemporaryFolder(
                QStringLiteral("its bit rate could not be read: ffmpeg could not run or write its report"),
                InstanceFolder());
    });
    bitRate_ = UsableBitrate(probed.found);
    if (!failure_.isEmpty())
        return Finish();
    PrepareSox();
}

void FileConversion::PrepareSox()
{
    // Both read the whole input: the commands its stream format, the size limit its frames.
    auto commands = std::make_shared<ConversionCommands>();
    auto largest = std::make_shared<qint64>(0);
    WorkOffThread(
        [this, commands, largest] {
            guardFolder_ = PrivateTempFolder();
            *commands = FileConversionCommands(plan_, batch_.request, bitRate_, guardFolder_);
            *largest = LargestSoxOutput(plan_.sourcePath);
        },
        [this, commands, largest](std::exception_ptr error) {
            if (batch_.procedure.Rethrow(BatchLine::PlanSoxRun, error))
                StartSox(*commands, *largest);
            else
                SoxNotStarted();
        });
}

void FileConversion::StartSox(const ConversionCommands& commands, qint64 largestOutput)
{
    commands_ = commands;
    conversion_ = std::make_unique<ChildPipeline>();
    connect(conversion_.get(), &ChildPipeline::Finished, this, &FileConversion::SoxEnded);
    const bool decoded = !commands.decoderArguments.isEmpty();
    // sox reads the decoder's output, and no file of the user's, when there is a decoder.
    const ChildCommand sox{batch_.tools.Sox(), commands.soxArguments, {},
                           {guardFolder_, PrepareWorkingFile(plan_.workingResult)}, largestOutput,
                           decoded ? QStringList() : QStringList{plan_.sourcePath}};
    std::optional<ChildCommand> decoder;
    if (decoded) {
        const QString program = Mp3DecoderPath();
        if (program.isEmpty()) {
            failure_ = QStringLiteral("the MP3 decoder brevanto-mp3-decode is missing; please install Brevanto again");
            return Finish();
        }
        // It reads the input and the program folder it is installed in, and writes no file.
        decoder = ChildCommand{program, commands.decoderArguments, {}, {}, ChildFence::NoFileSizeLimit,
                               {plan_.sourcePath, QFileInfo(program).path()}};
    }
    if (conversion_->Start(sox, decoder) != 0)
        SoxNotStarted();
}

void FileConversion::SoxNotStarted()
{
    failure_ = QStringLiteral("sox could not be started");
    Finish();
}

void FileConversion::SoxEnded()
{
    if (ended_)
        return;
    const int status = conversion_->Sox().Result();
    const QByteArray errors = conversion_->Sox().ErrorOutput();
    // The decoder's reason comes first: sox ends well on a song cut short, and fails when the
    // decoder gives up before any sample.
    const bool decoded = conversion_->Decoder() != nullptr;
    std::optional<qint64> decodedSamples;
    QString decoderFailure;
    if (decoded) {
        const QByteArray decoderErrors = conversion_->Decoder()->ErrorOutput();
        if (conversion_->Decoder()->Result() == 0)
            decodedSamples = DecodedSampleCount(decoderErrors);
        if (!decodedSamples)
            decoderFailure = DecoderFailure(decoderErrors);
    }
    auto format = std::make_shared<std::optional<Mp3StreamFormat>>();
    auto measure = std::make_shared<bool>(false);
    WorkOffThread(
        [this, status, errors, decoded, decoderFailure, decodedSamples, format, measure] {
            if (!decoderFailure.isEmpty()) {
                failure_ = decoderFailure;
                return;
            }
            QString failure;
            if (status != 0 || !SoxFailLine(errors).isEmpty())
                failure = ShortReason(errors, status);
            else if (QFileInfo(plan_.workingResult).size() <= 0)
                failure = QStringLiteral("sox wrote no audio");
            else if (decoded && !decodedSamples)
                failure = QStringLiteral("the MP3 decoder stopped before the end of the song");
            failure_ = failure.isEmpty() ? AddGaplessInfo(decodedSamples)
                                         : SoxFailureReason(failure, plan_.workingResult, guardFolder_);
            if (!failure_.isEmpty())
                return;
            // A measure that cannot be taken leaves the loudness unknown; the tags then say so.
            *measure = HasLoudnessTags(plan_.sourcePath);
            if (*measure)
                *format = ReadMp3StreamFormat(plan_.workingResult);
        },
        [this, format, measure](std::exception_ptr error) {
            if (error)
                Conclude(error, {});
            else if (!failure_.isEmpty())
                Finish();
            else if (*measure && *format)
                StartLoudnessMeasure();
            else
                SaveResult();
        });
}

QString FileConversion::AddGaplessInfo(std::optional<qint64> decodedSamples)
{
    // Players that honour the info frame play the song's samples and no more.
    const std::optional<ResultSong> song = decodedSamples ? DecodedResultSong(commands_, *decodedSamples)
                                                          : FileSoxResultSong(plan_.sourcePath, bitRate_);
    if (!song)
        return {};
    const QString error = AddLameInfoFrame(plan_.workingResult, song->samples, song->sourceSampleRate);
    return error.isEmpty() ? error
                           : ReasonOrFullDisk(QStringLiteral("its gapless timing could not be written: %1").arg(error),
                                              plan_.workingResult);
}

void FileConversion::StartLoudnessMeasure()
{
    decodedAudio_ = batch_.temporaryNames.Next(InstanceFolder(), DecodedExtension);
    child_ = NewChild(&FileConversion::LoudnessDecodeEnded);
    if (child_->Start(FloatDecodeCommand(batch_.tools.Sox(), plan_.workingResult, decodedAudio_)) != 0)
        SaveResult();
}

void FileConversion::LoudnessDecodeEnded()
{
    if (ended_)
        return;
    const bool decoded = child_->Result() == 0;
    WorkOffThread(
        [this, decoded] {
            const std::optional<Mp3StreamFormat> format = ReadMp3StreamFormat(plan_.workingResult);
            if (decoded && format)
                loudness_ = MeasureFloatSamples(decodedAudio_, format->channels, format->sampleRate);
            QFile::remove(decodedAudio_);
        },
        [this](std::exception_ptr) { SaveResult(); });
}

void FileConversion::SaveResult()
{
    saving_ = true;
    auto problems = std::make_shared<QStringList>();
    WorkOffThread(
        [this, problems] {
            const ResultRecorder record = [this](const QByteArray& result) {
                return batch_.journal.Record(plan_.sourcePath, readContent_, result, choices_);
            };
            const InputKeeper keeper = plan_.replacesInput && batch_.history
                                           ? KeptOriginals(*batch_.history).For(plan_.sourcePath, readContent_)
                                           : InputKeeper{};
            failure_ = PromoteResult({plan_.sourcePath, plan_.workingResult, plan_.outputPath, plan_.replacesInput,
                                      readVersion_, readContent_, loudness_, plan_.replacesOlderFile},
                                     *problems, record, keeper);
        },
        [this, problems](std::exception_ptr error) {
            saving_ = false;
            Conclude(error, *problems);
        });
}

void FileConversion::Finish()
{
    Conclude(nullptr, {});
}

void FileConversion::Conclude(std::exception_ptr error, const QStringList& saveProblems)
{
    // What was known of the result before it was saved holds only once it is saved.
    if (!batch_.procedure.Rethrow(BatchLine::SaveResult, error)) {
        outcome_ = FileOutcome::Failure(QStringLiteral("the batch could not finish it"), saveProblems);
    } else if (failure_.isEmpty()) {
        outcome_ = FileOutcome::Saved(plan_.problems + saveProblems);
        // A result that could not replace its input is kept under the numbered name, free till then.
        outcome_->resultPath =
            plan_.replacesInput && !PathIsTaken(plan_.outputPath) ? plan_.sourcePath : plan_.outputPath;
    } else {
        outcome_ = FileOutcome::Failure(failure_, saveProblems);
    }
    batch_.procedure.Line(BatchLine::RemoveWorkingFiles, [&] { RemoveWorkingFiles(); });
    EmitFinishedLater();
}

void FileConversion::Skip(const QString& reason)
{
    outcome_ = FileOutcome::Skip(reason);
    EmitFinishedLater();
}

void FileConversion::End()
{
    if (ended_ || finishing_)
        return;
    ended_ = true;
    // A result being saved is saved, and counts; Finished follows its save.
    if (saving_)
        return;
    if (probe_)
        probe_->End();
    if (child_) {
        child_->End();
        child_->WaitForEnd(ChildEndWait);
    }
    if (conversion_) {
        conversion_->End();
        conversion_->WaitForEnd(ChildEndWait);
    }
    // Work on the worker thread ends before the working files go.
    if (work_.isRunning())
        return;
    RemoveWorkingFiles();
    EmitFinishedLater();
}

void FileConversion::RemoveWorkingFiles()
{
    for (const QString& path : {plan_.workingResult, decodedAudio_})
        if (!path.isEmpty())
            QFile::remove(path);
}

void FileConversion::EmitFinishedLater()
{
    finishing_ = true;
    // Another batch waiting for the file may go on now: the result, if any, is in place.
    claim_.Release();
    // The batch starts the next file from this signal; queued, so that files that end at once
    // do not nest one start inside another.
    QTimer::singleShot(0, this, &FileConversion::Finished);
}
