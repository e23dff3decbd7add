// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/BatchJob.h"

#include "batch/BatchLines.h"
#include "batch/FileConversion.h"
#include "batch/OffThread.h"
#include "platform/PathUtils.h"
#include "tools/ToolDeployment.h"

#include <algorithm>

namespace {
const QString NoChangeMessage =
    QStringLiteral("The increase/decrease is set to 0. Please move slider to set increase/decrease and try again.");
const QString NoFilesMessage = QStringLiteral("No files added.");
const QString NoFolderMessage = QStringLiteral("Folder does not exist. Please select another folder.");

constexpr int PollInterval = 100;  // ms
// Poll cycles, 100 ms each, after which a batch counts how long its latest file's children run.
constexpr int WaitCountStart = 50;
}  // namespace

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

BatchJob::BatchJob(ConversionRequest request, QObject* parent)
    : QObject(parent), request_(std::move(request)),
      procedure_([this](const StepFailure& failure) { emit stepFailed(failure); }), tools_(request_.tools)
{
    request_.jobs = std::max(1, request_.jobs);
    result_.fileCount = request_.FileCount();
    ticker_.setTimerType(Qt::PreciseTimer);
    connect(&ticker_, &QTimer::timeout, this, [this] {
        if (++cycles_ >= WaitCountStart)
            emit waiting(cycles_ - WaitCountStart);
    });
}

BatchJob::~BatchJob()
{
    // The tool check touches only the private folder, whose staged sox goes with the tools.
    staging_.waitForFinished();
    if (!isRunning())
        return;
    state_ = BatchState::Stopping;
    files_.clear();
}

void BatchJob::SetState(BatchState state)
{
    if (state_ == state)
        return;
    state_ = state;
    emit stateChanged(state_);
}

void BatchJob::start()
{
    if (state_ != BatchState::Idle)
        return;
    // Told from the event loop, so that whoever connects right after this call hears every signal.
    state_ = BatchState::Planning;
    QTimer::singleShot(0, this, &BatchJob::CheckChoices);
}

void BatchJob::CheckChoices()
{
    emit stateChanged(state_);
    if (state_ == BatchState::Stopping)
        return EndBatch();
    QString refusal;
    const bool checked = procedure_.Line(BatchLine::CheckChoices, [&] { refusal = RefusalOfChoices(request_); });
    if (checked && refusal.isEmpty())
        refusal = OpenRecord();
    if (!checked || !refusal.isEmpty()) {
        result_.refusal = refusal;
        SetState(BatchState::Finished);
        emit finished(result_);
        return;
    }
    result_.choicesChecked = true;
    emit started();
    if (tools_)
        StartFiles();
    else
        StageTools();
}

QString BatchJob::OpenRecord()
{
    journal_.emplace();
    const QString unrecordable = journal_->Open();
    // An in-place batch without a record could change a file twice after an interruption, or
    // beside another batch; a batch into another folder has nothing to double.
    if (!unrecordable.isEmpty() && !request_.inPlace)
        return {};
    QString reason = unrecordable;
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
    auto tools = std::make_shared<StagedTools>();
    auto problem = std::make_shared<QString>();
    staging_ = RunOffThread(
        this, [tools, problem] { *problem = tools->Stage(); },
        [this, tools, problem](std::exception_ptr error) {
            procedure_.Rethrow(BatchLine::DeployTools, error);
            result_.refusal = *problem;
            if (!error && problem->isEmpty()) {
                tools_ = tools;
                StartFiles();
            } else {
                EndBatch();
            }
        });
}

void BatchJob::StartFiles()
{
    result_.converted = true;
    if (state_ == BatchState::Planning)
        SetState(BatchState::Running);
    planner_.emplace(request_);
    ticker_.start(PollInterval);
    Advance();
}

void BatchJob::Advance()
{
    // A file's event may come while another's is being handled: one pass at a time, again
    // while there was more.
    if (advancing_) {
        advanceAgain_ = true;
        return;
    }
    advancing_ = true;
    do {
        advanceAgain_ = false;
        PlaceFiles();
        StartMoreFiles();
    } while (advanceAgain_);
    advancing_ = false;
    if (files_.empty())
        EndBatch();
}

void BatchJob::PlaceFiles()
{
    while (!unplaced_.empty()) {
        FileConversion* file = unplaced_.front();
        if (ended_.contains(file)) {
            unplaced_.pop_front();
            ended_.remove(file);
            ready_.remove(file);
            FileEnded(file);
        } else if (ready_.contains(file) && state_ == BatchState::Running && int(placed_.size()) < request_.jobs) {
            unplaced_.pop_front();
            ready_.remove(file);
            placed_.insert(file);
            Announce(file);
            file->StartTools();
        } else {
            return;
        }
    }
}

void BatchJob::StartMoreFiles()
{
    const FileConversion::Batch batch{request_,       procedure_,     *planner_, temporaryNames_,
                                      tidiedFolders_, *journal_,      *tools_,   history_ ? &*history_ : nullptr};
    // One file more than there are places is read ahead, so that a place that comes free is
    // taken at once. A file whose result is being saved leaves its place to the next one, so
    // that the disk's syncs overlap the tools' work; no more results wait than there are places.
    const auto hasRoom = [this] {
        return int(placed_.size() + unplaced_.size()) <= request_.jobs && int(saving_.size()) <= request_.jobs;
    };
    while (state_ == BatchState::Running && hasRoom() && nextIndex_ <= request_.FileCount()) {
        files_.push_back(std::make_unique<FileConversion>(batch, nextIndex_++));
        FileConversion* file = files_.back().get();
        unplaced_.push_back(file);
        connect(file, &FileConversion::ReadyForTools, this, [this, file] {
            ready_.insert(file);
            Advance();
        });
        connect(file, &FileConversion::ToolsEnded, this, [this, file] {
            placed_.remove(file);
            saving_.insert(file);
            Advance();
        });
        // Queued: the file is let go once its signal has been delivered.
        connect(
            file, &FileConversion::Finished, this,
            [this, file] {
                if (std::find(unplaced_.begin(), unplaced_.end(), file) != unplaced_.end())
                    ended_.insert(file);
                else
                    FileEnded(file);
                Advance();
            },
            Qt::QueuedConnection);
        file->Start();
    }
}

void BatchJob::Announce(FileConversion* file)
{
    if (announced_.contains(file))
        return;
    announced_.insert(file);
    cycles_ = 0;
    emit fileStarted(file->ListIndex(), file->InputPath());
}

void BatchJob::FileEnded(FileConversion* file)
{
    const auto owned = std::find_if(files_.begin(), files_.end(), [file](const auto& each) { return each.get() == file; });
    if (owned == files_.end())
        return;
    const std::unique_ptr<FileConversion> ended = std::move(*owned);
    files_.erase(owned);
    placed_.remove(file);
    saving_.remove(file);
    const std::optional<FileOutcome>& outcome = ended->Outcome();
    // A file that a stop ended before it got a place never started.
    if (outcome)
        Announce(file);
    if (!announced_.remove(file))
        return;
    metFiles_.insert(ended->SourcePath());
    if (outcome) {
        // An entry that could not be read has no file to tell of; its step failure said why.
        if (!ended->InputPath().isEmpty())
            result_.outcome.Add(ended->ListIndex(), ended->InputPath(), *outcome);
        emit fileFinished(ended->ListIndex(), ended->InputPath(), *outcome);
    }
    emit progress(++endedCount_, request_.FileCount());
}

void BatchJob::stop(bool closingMessage)
{
    if (!isRunning() || state_ == BatchState::Stopping)
        return;
    SetState(BatchState::Stopping);
    result_.stopped = true;
    result_.closingMessage = closingMessage;
    for (const std::unique_ptr<FileConversion>& file : files_)
        file->End();
}

void BatchJob::EndBatch()
{
    ticker_.stop();
    const bool stopped = state_ == BatchState::Stopping;
    // A batch that was stopped, or ended with the program, keeps its record for the next run.
    if (journal_ && !stopped)
        journal_->Close(metFiles_);
    else if (journal_)
        journal_->Stop();
    if (journal_)
        result_.ignoredRecordLines = journal_->TakeIgnoredLines();
    if (history_) {
        if (history_->RecordedCount() > 0)
            result_.keptBatchId = history_->Id();
        history_->Close();
    }
    procedure_.Line(BatchLine::RemoveSoxTools, [&] { tools_.reset(); });
    if (!stopped)
        result_.closingMessage = result_.converted;
    SetState(BatchState::Finished);
    emit finished(result_);
}
