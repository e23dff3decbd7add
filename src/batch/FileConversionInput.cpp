// SPDX-License-Identifier: GPL-3.0-or-later
// The steps before a file's conversion: claiming the input it replaces, and what the records of
// batches say of it.
#include "batch/FileConversion.h"

#include "batch/BatchLines.h"
#include "batch/FileConversionWork.h"
#include "batch/WorkingFiles.h"
#include "platform/ContentHash.h"
#include "platform/NumberedProcedure.h"
#include "platform/PathUtils.h"

#include <QTimer>

namespace {
// How often a file that another batch works on is looked at again.
constexpr int ClaimRetryInterval = 100;  // ms
}  // namespace

// Runs from Start when the result replaces its input, and again from its own timer while another
// batch holds the file.
void FileConversion::ClaimInput()
{
    // The retry timer may fire after End or after the file started finishing; returning here also
    // stops the retry loop.
    if (ended_ || finishing_)
        return;
    const std::optional<FileIdentity> input = IdentityOf(plan_.sourcePath);
    // An input whose identity cannot be read is not claimed and its record is not looked at, so
    // `readContent_` stays empty.
    if (!input)
        return StartWork();
    switch (claim_.TryClaim(batch_.journal.ClaimsFile(), *input)) {
    case FileClaim::State::Held:
        return CheckRecord();
    // Each retry, 100 ms apart, reads the input's identity again, so a file the other batch
    // replaced is claimed as it then is.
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

// The content hash read here keys the journal lookup and later goes to the save's recorder and to
// the kept original.
void FileConversion::CheckRecord()
{
    auto recorded = std::make_shared<RecordedAs>(RecordedAs::Nothing);
    WorkOffThread(
        [this, recorded] {
            readVersion_ = IdentityOf(plan_.sourcePath);
            readContent_ = ContentHashOf(plan_.sourcePath).value_or(QByteArray());
            // An unreadable input gives an empty hash; the journal is not asked, `recorded` stays
            // Nothing, and the empty hash is caught after the switch.
            if (!readContent_.isEmpty())
                *recorded = batch_.journal.Look(plan_.sourcePath, readContent_, choices_);
        },
        [this, recorded](std::exception_ptr error) {
            // A thrown error goes to Conclude, which reports it as a failure.
            if (error)
                return Conclude(error, {});
            switch (*recorded) {
            // Interrupted and running results mean the input already is a result of these
            // settings, so converting it again would apply the changes twice.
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
            // Only here, after the record check, does an unreadable input become a failure.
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
    // The shared `tidiedFolders` set lets only the first file of the batch bound for a folder
    // remove that folder's abandoned working files.
    batch_.procedure.Line(BatchLine::TidyFolder, [&] {
        const QString folder = FolderOfPath(plan_.outputPath);
        if (!batch_.tidiedFolders.contains(folder)) {
            RemoveAbandonedWorkingFiles(folder);
            batch_.tidiedFolders.insert(folder);
        }
    });
    bitRate_ = request.bitrate.kbps;
    // An empty rate means the input's own rate, so the probe waits for a place for tools; a fixed
    // rate goes straight to PrepareSox, whose sox takes its place later.
    if (bitRate_.isEmpty())
        WhenToolsMayRun([this] { StartProbe(); });
    else
        PrepareSox();
}

