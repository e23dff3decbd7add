// SPDX-License-Identifier: GPL-3.0-or-later
#include "convert/BatchJob.h"

#include "convert/BatchLines.h"
#include "convert/FileConversion.h"
#include "convert/OffThread.h"
#include "convert/Shell32.h"
#include "convert/ToolDeployment.h"
#include "platform/PathUtils.h"

#include <algorithm>

namespace {
const QString NoChangeMessage =
    QStringLiteral("The increase/decrease is set to 0. Please move slider to set increase/decrease and try again.");
const QString NoFilesMessage = QStringLiteral("No files added.");
const QString NoFolderMessage = QStringLiteral("Folder does not exist. Please select another folder.");
}  // namespace

QString IgnoredRecordLineText(const QString& line)
{
    return QStringLiteral("%1 is damaged or was not written by Brevanto; it was ignored").arg(line);
}

// The first failing check wins: both sliders at 0 with no files gives NoChangeMessage; the folder
// is checked only for a batch that is not in place.
QString RefusalOfChoices(const ConversionRequest& request)
{
    if (request.bass == 0 && request.treble == 0)
        return NoChangeMessage;
    if (request.FileCount() <= 0)
        return NoFilesMessage;
    if (!request.inPlace && !IsFolder(request.folder))
        return NoFolderMessage;
    return {};
}

BatchJob::BatchJob(ConversionRequest request, Dialogs& dialogs, QObject* parent)
    : QObject(parent), request_(std::move(request)), dialogs_(dialogs),
      procedure_(dialogs_, ErrorLocation::PushButton2_Click)
{
    // Fewer than one job is raised to one; fileCount is fixed from the request here.
    request_.jobs = std::max(1, request_.jobs);
    result_.fileCount = request_.FileCount();
    ticker_.setTimerType(Qt::PreciseTimer);
    // cycles_ restarts at 0 with each started file; waiting counts from 0 once it reaches
    // WaitCountStart.
    connect(&ticker_, &QTimer::timeout, this, [this] {
        if (++cycles_ >= WaitCountStart)
            emit waiting(cycles_ - WaitCountStart);
    });
}

BatchJob::~BatchJob()
{
    // The tool check touches only the private folder, whose staged sox goes below.
    staging_.waitForFinished();
    // Only a running batch needs its files destroyed and its staged tools removed.
    if (!running_)
        return;
    stopRequested_ = true;
    files_.clear();
    RemoveSoxTools();
}

void BatchJob::start()
{
    // A job already running, or one that got past its checks, is not started again.
    if (running_ || result_.choicesChecked)
        return;
    running_ = true;
    QString refusal;
    // Line gives false when the step itself failed; that failure was reported through the dialogs,
    // so refusal stays empty and finished follows at once.
    const bool checked = procedure_.Line(BatchLine::CheckChoices, [&] { refusal = RefusalOfChoices(request_); });
    if (checked && refusal.isEmpty())
        refusal = OpenRecord();
    if (!checked || !refusal.isEmpty()) {
        result_.refusal = refusal;
        running_ = false;
        emit finished(result_);
        return;
    }
    result_.choicesChecked = true;
    emit started();
    if (request_.toolsStaged)
        StartFiles();
    else
        StageTools();
}

QString BatchJob::OpenRecord()
{
    journal_.emplace();
    // Open gives why the record cannot be kept, empty when it can.
    const QString unrecordable = journal_->Open();
    // An in-place batch without a record could change a file twice after an interruption, or
    // beside another batch; a batch into another folder has nothing to double.
    if (!unrecordable.isEmpty() && !request_.inPlace)
        return {};
    QString reason = unrecordable;
    // An in-place batch that keeps originals also needs the history, opened in the journal's
    // folder with the batch's choices.
    if (reason.isEmpty() && request_.inPlace && request_.keepOriginals) {
        history_.emplace(journal_->Folder());
        reason = history_->Open(request_.bass, request_.treble, request_.bitrate.Text());
    }
    if (reason.isEmpty())
        return {};
    return QStringLiteral("cannot keep the record of this batch in %1: %2; no file was changed")
        .arg(journal_->Folder(), reason);
}

void BatchJob::StageTools()
{
    // `sox -h` may take its time; the window's thread does not wait for it.
    auto problem = std::make_shared<QString>();
    // The shared problem text outlives this call and is filled before the completion reads it; an
    // exception is rethrown inside the DeployTools step so it is reported with that number.
    staging_ = RunOffThread(
        this, [problem] { *problem = DeployTools(); },
        [this, problem](std::exception_ptr error) {
            procedure_.Line(BatchLine::DeployTools, [&] {
                if (error)
                    std::rethrow_exception(error);
            });
            // A failed deployment ends the batch with its text as the refusal; converted stays
            // false, so no closing message is asked for.
            result_.refusal = *problem;
            if (!error && problem->isEmpty())
                StartFiles();
            else
                EndBatch();
        });
}

void BatchJob::StartFiles()
{
    result_.converted = true;
    planner_.emplace(request_);
    ticker_.start(PollInterval);
    StartMoreFiles();
}

void BatchJob::StartMoreFiles()
{
    // Rebuilt on each call from references to the job's members, so every file shares the planner,
    // names, folders, journal and history.
    const FileConversion::Batch batch{request_,       procedure_, *planner_,
                                      temporaryNames_, tidiedFolders_, *journal_,
                                      history_ ? &*history_ : nullptr};
    while (!stopRequested_ && int(files_.size()) < request_.jobs && nextIndex_ <= request_.FileCount()) {
        const int index = nextIndex_++;
        files_.push_back(std::make_unique<FileConversion>(batch, index));
        FileConversion* file = files_.back().get();
        // Queued: the file is let go once its signal has been delivered.
        connect(file, &FileConversion::Finished, this, [this, file] { FileEnded(file); }, Qt::QueuedConnection);
        file->Start();
        cycles_ = 0;
        emit fileStarted(index, file->InputPath());
    }
    // Reached with nothing running after the last file ended, or when a stop came during staging
    // so that no file could start.
    if (files_.empty())
        EndBatch();
}

void BatchJob::FileEnded(FileConversion* file)
{
    const auto owned = std::find_if(files_.begin(), files_.end(), [file](const auto& each) { return each.get() == file; });
    // A signal for a file the job no longer holds is ignored.
    if (owned == files_.end())
        return;
    const std::unique_ptr<FileConversion> ended = std::move(*owned);
    files_.erase(owned);
    metFiles_.insert(ended->SourcePath());
    // A file left by a stopped batch has no outcome: it is neither added nor reported, yet still
    // counts toward progress.
    if (const std::optional<FileOutcome>& outcome = ended->Outcome()) {
        result_.outcome.Add(ended->ListIndex(), ended->InputPath(), *outcome);
        emit fileFinished(ended->ListIndex(), ended->InputPath(), *outcome);
    }
    emit progress(++ended_, request_.FileCount());
    StartMoreFiles();
}

void BatchJob::stop(bool closingMessage)
{
    if (!running_)
        return;
    // The batch ends later, when the last ended file's FileEnded finds nothing to start and calls
    // EndBatch.
    stopRequested_ = true;
    result_.stopped = true;
    result_.closingMessage = closingMessage;
    for (const std::unique_ptr<FileConversion>& file : files_)
        file->End();
}

void BatchJob::EndBatch()
{
    ticker_.stop();
    // A batch that was stopped, or ended with the program, keeps its record for the next run.
    if (journal_ && !stopRequested_)
        journal_->Close(metFiles_);
    else if (journal_)
        journal_->Stop();
    // Lines the journal did not believe are passed on whichever way it was ended.
    if (journal_)
        result_.ignoredRecordLines = journal_->TakeIgnoredLines();
    if (history_) {
        // keptBatchId is set only when the history recorded at least one original.
        if (history_->RecordedCount() > 0)
            result_.keptBatchId = history_->Id();
        history_->Close();
    }
    procedure_.Line(BatchLine::RemoveSoxTools, [&] { RemoveSoxTools(); });
    // Unless stopped, a closing message is asked for exactly when files went through; a stop keeps
    // the choice given to stop.
    if (!stopRequested_)
        result_.closingMessage = result_.converted;
    running_ = false;
    emit finished(result_);
}
