// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "batch/BatchHistory.h"
#include "batch/BatchJournal.h"
#include "batch/BatchOutcome.h"
#include "batch/BatchPlanner.h"
#include "batch/ConversionRequest.h"
#include "batch/FileOutcome.h"
#include "batch/WorkingFiles.h"
#include "platform/NumberedProcedure.h"

#include <QFuture>
#include <QMetaType>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <memory>
#include <optional>
#include <vector>

class FileConversion;
class StagedTools;

// Where a batch is; every front end reads what the user may do from it.
enum class BatchState {
    Idle,      // made, not started
    Planning,  // checking the choices and making the tools ready
    Running,   // converting files
    Stopping,  // asked to stop; the files under way are ending
    Finished,  // `finished` has been emitted
};

// What a batch came to.
struct BatchResult {
    // Why the batch did not start, in the words the user is shown; empty when it started or
    // when the failure was reported as it happened.
    QString refusal;
    bool choicesChecked = false;  // the choices passed their checks; the batch got under way
    bool converted = false;       // the files went through the batch; the outcome tells of them
    bool stopped = false;         // stopped before its end
    bool closingMessage = false;  // the user is to be shown what became of the files
    int fileCount = 0;
    BatchOutcome outcome;
    // The lines of the record of batches that were not believed ("line N of FILE"): damaged, or
    // not written by this program.
    QStringList ignoredRecordLines;
    // The batch as it can be taken back, when it kept replaced originals in the Trash.
    QString keptBatchId;
};
Q_DECLARE_METATYPE(BatchResult)

// The batch behind "Start Converting": every requested file through sox with the bass and
// treble change, at the chosen bit rate, into the chosen folder. Up to the request's number of
// jobs are converted at once; results are the same whatever that number. The job only reports:
// a front end turns its signals into what it shows. A failed step is reported as a numbered
// line, and the batch goes on. Jobs in one process are independent of each other.
class BatchJob : public QObject {
    Q_OBJECT

public:
    explicit BatchJob(ConversionRequest request, QObject* parent = nullptr);
    // A running batch is stopped: its children are ended and its working files removed.
    ~BatchJob() override;

    // Starts the batch and returns before any signal: the choices are checked from the event
    // loop, and `finished` follows, at once when they do not pass. A job starts once.
    void start();
    // Ends a running batch: every running child is ended, the started files' working files are
    // removed (a result being saved is saved first), and `finished` follows, its closing message
    // asked for when `closingMessage` is true. Inputs are never touched.
    void stop(bool closingMessage = false);
    BatchState state() const { return state_; }
    // Started and not yet finished.
    bool isRunning() const { return state_ != BatchState::Idle && state_ != BatchState::Finished; }

signals:
    // The state has changed; the first, planning, is told once the job has started.
    void stateChanged(BatchState state);
    // The choices passed their checks; the tools are being made ready.
    void started();
    // List entry `index` (1-based) has started; `inputPath` is its text, empty when it could
    // not be read.
    void fileStarted(int index, const QString& inputPath);
    // The batch is done with entry `index`; every started entry ends here, also one that could
    // not be read or whose work failed. Not emitted for a file that a stopped batch left.
    void fileFinished(int index, const QString& inputPath, const FileOutcome& outcome);
    // `done` of the batch's `total` files have ended.
    void progress(int done, int total);
    // The latest started file's children have run for `count` more poll cycles since the count
    // began, 5 s after the file started.
    void waiting(int count);
    // A step of the batch failed; the batch goes on.
    void stepFailed(const StepFailure& failure);
    void finished(const BatchResult& result);

private:
    void SetState(BatchState state);
    void CheckChoices();
    // Makes the batch's record; why an in-place batch may not start without it, else empty.
    QString OpenRecord();
    void StageTools();
    void StartFiles();
    // Gives free places to ready files and starts more files; what follows from one file's
    // event, whatever the event.
    void Advance();
    // Files get their places for tools in list order; a file that ended without one is let go
    // when its turn comes.
    void PlaceFiles();
    void StartMoreFiles();
    void FileEnded(FileConversion* file);
    // Tells the front ends that the file started, once.
    void Announce(FileConversion* file);
    void EndBatch();

    ConversionRequest request_;
    NumberedProcedure procedure_;
    BatchState state_ = BatchState::Idle;
    BatchResult result_;
    std::shared_ptr<const StagedTools> tools_;
    QFuture<void> staging_;
    std::optional<BatchPlanner> planner_;
    WorkingNames temporaryNames_;
    QSet<QString> tidiedFolders_;
    std::optional<BatchJournal> journal_;
    std::optional<BatchHistory> history_;  // in place, where the originals are kept
    QSet<QString> metFiles_;
    int nextIndex_ = 1;
    int endedCount_ = 0;
    int cycles_ = 0;
    QTimer ticker_;
    std::vector<std::unique_ptr<FileConversion>> files_;
    // Files that wait for a place for their tools, in list order: being read, ready or ended.
    std::deque<FileConversion*> unplaced_;
    QSet<const FileConversion*> ready_;     // of those, ready for their tools
    QSet<const FileConversion*> ended_;     // of those, ended before they got a place
    QSet<const FileConversion*> placed_;    // files whose tools run
    QSet<const FileConversion*> saving_;    // files whose tools have ended, their results being saved
    QSet<const FileConversion*> announced_;  // files told as started
    bool advancing_ = false;
    bool advanceAgain_ = false;
};

// Why a batch of `request` may not start, in the words the user is shown; empty when it may.
QString RefusalOfChoices(const ConversionRequest& request);
