// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/FileConversion.h"

#include "batch/BatchLines.h"
#include "batch/OutputNames.h"
#include "batch/UnnamableInput.h"
#include "platform/NumberedProcedure.h"
#include "platform/RegularFile.h"
#include "tools/BitRateProbe.h"

#include <QFile>
#include <QTimer>

namespace {
// How long an ended child may take to go before its working files are removed all the same.
constexpr int ChildEndWait = 5000;  // ms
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
