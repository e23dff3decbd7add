// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Dialogs.h"
#include "platform/ErrorReport.h"
#include "convert/BatchHistory.h"
#include "convert/BatchJournal.h"
#include "convert/BatchOutcome.h"
#include "convert/BatchPlanner.h"
#include "convert/ConversionRequest.h"
#include "convert/FileOutcome.h"
#include "convert/WorkingFiles.h"

#include <QFuture>
#include <QMetaType>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <optional>
#include <vector>

class FileConversion;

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

    // The first line of the closing message.
    QString Summary() const { return outcome.Summary(fileCount, stopped); }
};
Q_DECLARE_METATYPE(BatchResult)

// The batch behind "Start Converting": every requested file through sox with the bass and
// treble change, at the chosen bit rate, into the chosen folder. Up to the request's number of
// jobs are converted at once; results are the same whatever that number. The job only reports:
// a front end turns its signals into what it shows. Failures on the way are reported through
// the dialogs as numbered lines, and the batch goes on.
class BatchJob : public QObject {
    Q_OBJECT

public:
    BatchJob(ConversionRequest request, Dialogs& dialogs, QObject* parent = nullptr);
    // A running batch is stopped: its children are ended and its working files removed.
    ~BatchJob() override;

    // Checks the choices and starts the batch; returns at once. `finished` follows, at once
    // when the choices do not pass. A job starts once.
    void start();
    // Ends a running batch: every running child is ended, the started files' working files are
    // removed (a result being saved is saved first), and `finished` follows, its closing message
    // asked for when `closingMessage` is true. Inputs are never touched.
    void stop(bool closingMessage = false);
    bool isRunning() const { return running_; }

signals:
    // The choices passed their checks; the tools are being made ready.
    void started();
    // List entry `index` (1-based) has started; `inputPath` is its text, empty when it could
    // not be read.
    void fileStarted(int index, const QString& inputPath);
    // The batch is done with entry `index`. Not emitted for a file that a stopped batch left.
    void fileFinished(int index, const QString& inputPath, const FileOutcome& outcome);
    // `done` of the batch's `total` files have ended.
    void progress(int done, int total);
    // The latest started file's children have run for `count` more poll cycles since the count
    // began, 5 s after the file started.
    void waiting(int count);
    void finished(const BatchResult& result);

private:
    // Makes the batch's record; why an in-place batch may not start without it, else empty.
    QString OpenRecord();
    void StageTools();
    void StartFiles();
    void StartMoreFiles();
    void FileEnded(FileConversion* file);
    void EndBatch();

    ConversionRequest request_;
    Dialogs& dialogs_;
    NumberedProcedure procedure_;
    bool running_ = false;
    bool stopRequested_ = false;
    BatchResult result_;
    QFuture<void> staging_;
    std::optional<BatchPlanner> planner_;
    WorkingNames temporaryNames_;
    QSet<QString> tidiedFolders_;
    std::optional<BatchJournal> journal_;
    std::optional<BatchHistory> history_;  // in place, where the originals are kept
    QSet<QString> metFiles_;
    int nextIndex_ = 1;
    int ended_ = 0;
    int cycles_ = 0;
    QTimer ticker_;
    std::vector<std::unique_ptr<FileConversion>> files_;
};

// What a front end tells of the record lines a batch did not believe.
QString IgnoredRecordLineText(const QString& line);

// Why a batch of `request` may not start, in the words the user is shown; empty when it may.
QString RefusalOfChoices(const ConversionRequest& request);
