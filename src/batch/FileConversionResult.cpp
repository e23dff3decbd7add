// SPDX-License-Identifier: GPL-3.0-or-later
// The steps after sox: the result's loudness, where the input's tags give one, and the result
// taking its name.
#include "batch/FileConversion.h"

#include "batch/FileConversionWork.h"
#include "batch/KeptOriginals.h"
#include "batch/ResultPromotion.h"
#include "mp3/Mp3StreamFormat.h"
#include "platform/PrivateTempFolder.h"
#include "tools/SoxCommandLine.h"
#include "tools/ToolDeployment.h"

#include <QFile>

namespace {
const QString DecodedExtension = QStringLiteral(".f32");
}  // namespace

void FileConversion::StartLoudnessMeasure()
{
    decodedAudio_ = batch_.temporaryNames.Next(InstanceFolder(), DecodedExtension);
    child_ = NewChild(&FileConversion::LoudnessDecodeEnded);
    // A decode that cannot start leaves `loudness_` unset, and the result is saved without a
    // measured loudness.
    if (child_->Start(FloatDecodeCommand(batch_.tools.Sox(), plan_.workingResult, decodedAudio_)) != 0)
        SaveResult();
}

void FileConversion::LoudnessDecodeEnded()
{
    // After End, End itself removes the working files and emits Finished.
    if (ended_)
        return;
    const bool decoded = child_->Result() == 0;
    WorkOffThread(
        [this, decoded] {
            // The working result's stream format gives the channel count and rate needed to read
            // the raw float samples; loudness is measured only when the decode succeeded and the
            // format could be read.
            const std::optional<Mp3StreamFormat> format = ReadMp3StreamFormat(plan_.workingResult);
            if (decoded && format)
                loudness_ = MeasureFloatSamples(decodedAudio_, format->channels, format->sampleRate);
            // The decoded samples are removed whether or not they were measured.
            QFile::remove(decodedAudio_);
        },
        [this](std::exception_ptr) { SaveResult(); });
}

void FileConversion::SaveResult()
{
    // Set before the work starts, so that an End arriving during the save returns early and lets
    // the save finish and count.
    saving_ = true;
    auto problems = std::make_shared<QStringList>();
    WorkOffThread(
        [this, problems] {
            const ResultRecorder record = [this](const QByteArray& result) {
                return batch_.journal.Record(plan_.sourcePath, readContent_, result, choices_);
            };
            // An input is kept only when the result replaces it and the batch has a history;
            // otherwise an empty keeper is passed and the input is replaced for good.
            const InputKeeper keeper = plan_.replacesInput && batch_.history
                                           ? KeptOriginals(*batch_.history).For(plan_.sourcePath, readContent_)
                                           : InputKeeper{};
            failure_ = PromoteResult({plan_.sourcePath, plan_.workingResult, plan_.outputPath, plan_.replacesInput,
                                      readVersion_, readContent_, loudness_, plan_.replacesOlderFile},
                                     *problems, record, keeper);
        },
        [this, problems](std::exception_ptr error) {
            // Cleared before Conclude, so that End is no longer held back once the outcome is
            // recorded.
            saving_ = false;
            Conclude(error, *problems);
        });
    // Without a loudness to measure, the tools were done as sox ended.
    if (measureLoudness_)
        emit ToolsEnded();
}

