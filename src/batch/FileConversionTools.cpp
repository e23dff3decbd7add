// SPDX-License-Identifier: GPL-3.0-or-later
// The steps that run the tools on a file: the bit-rate probe, then the decoder and sox.
#include "batch/FileConversion.h"

#include "batch/BatchLines.h"
#include "batch/FileConversionWork.h"
#include "batch/FileSoxRun.h"
#include "batch/ResultPromotion.h"
#include "mp3/LameInfoFrame.h"
#include "mp3/Mp3StreamFormat.h"
#include "platform/NumberedProcedure.h"
#include "platform/PrivateTempFolder.h"
#include "tags/LoudnessTags.h"
#include "tools/BitRateProbe.h"
#include "tools/LargestSoxOutput.h"
#include "tools/Mp3Decoder.h"
#include "tools/SoxErrorOutput.h"
#include "tools/ToolDeployment.h"

#include <QFileInfo>

#include <utility>

namespace {
const QString ProbeExtension = QStringLiteral(".txt");
}  // namespace

void FileConversion::WhenToolsMayRun(std::function<void()> start)
{
    if (holdsTools_)
        return start();
    toolsStart_ = std::move(start);
    emit ReadyForTools();
}

void FileConversion::StartTools()
{
    holdsTools_ = true;
    std::exchange(toolsStart_, {})();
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
    // The commands read the input's stream format, the size limit its frames; the fences open
    // the children's folders: all of it is done before a place for the tools is taken.
    auto children = std::make_shared<SoxChildren>();
    WorkOffThread(
        [this, children] {
            guardFolder_ = PrivateTempFolder();
            children->commands = FileConversionCommands(plan_, batch_.request, bitRate_, guardFolder_);
            measureLoudness_ = HasLoudnessTags(plan_.sourcePath);
            MakeSoxChildren(*children);
        },
        [this, children](std::exception_ptr error) {
            if (!batch_.procedure.Rethrow(BatchLine::PlanSoxRun, error))
                return SoxNotStarted();
            if (!failure_.isEmpty())
                return Finish();
            StartConversion(children);
        });
}

void FileConversion::MakeSoxChildren(SoxChildren& children)
{
    const bool decoded = !children.commands.decoderArguments.isEmpty();
    if (decoded) {
        const QString program = Mp3DecoderPath();
        if (program.isEmpty()) {
            failure_ = QStringLiteral("the MP3 decoder brevanto-mp3-decode is missing; please install Brevanto again");
            return;
        }
        // It reads the input and the program folder it is installed in, and writes no file.
        children.decoder.emplace(ChildCommand{program, children.commands.decoderArguments, {}, {},
                                              ChildFence::NoFileSizeLimit, {plan_.sourcePath, QFileInfo(program).path()}});
    }
    // sox reads the decoder's output, and no file of the user's, when there is a decoder: then it
    // handles only raw samples and MP3.
    children.sox.emplace(ChildCommand{batch_.tools.Sox(), children.commands.soxArguments, {},
                                      {guardFolder_, PrepareWorkingFile(plan_.workingResult)},
                                      LargestSoxOutput(plan_.sourcePath),
                                      decoded ? QStringList() : QStringList{plan_.sourcePath}, decoded});
}

void FileConversion::StartConversion(const std::shared_ptr<const SoxChildren>& children)
{
    commands_ = children->commands;
    conversion_ = std::make_unique<ChildPipeline>();
    connect(conversion_.get(), &ChildPipeline::Finished, this, &FileConversion::SoxEnded);
    if (children->decoder && conversion_->StartDecoder(*children->decoder) != 0)
        return SoxNotStarted();
    WhenToolsMayRun([this, children] {
        if (conversion_->StartSox(*children->sox) != 0)
            SoxNotStarted();
    });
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
    WorkOffThread(
        [this, status, errors, decoded, decoderFailure, decodedSamples, format] {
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
            // A measure that cannot be taken leaves the loudness unknown; the tags then say so.
            if (failure_.isEmpty() && measureLoudness_)
                *format = ReadMp3StreamFormat(plan_.workingResult);
        },
        [this, format](std::exception_ptr error) {
            if (error)
                Conclude(error, {});
            else if (!failure_.isEmpty())
                Finish();
            else if (measureLoudness_ && *format)
                StartLoudnessMeasure();
            else
                SaveResult();
        });
    // Checking the result needs no tool unless its loudness is to be measured.
    if (!measureLoudness_)
        emit ToolsEnded();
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

