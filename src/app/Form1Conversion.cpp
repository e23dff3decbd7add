// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Form1.h"
#include "app/BatchProgress.h"
#include "app/CaptionProgressBar.h"
#include "app/Sentence.h"
#include "app/StopQuestion.h"
#include "frontend/ApplicationErrorBox.h"
#include "frontend/ClosingMessage.h"
#include "platform/PathUtils.h"

#include <QAction>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QPushButton>
#include <QThread>

#include <algorithm>

namespace {
// A batch that takes longer is announced on the desktop when it ends out of the user's sight.
constexpr qint64 LongBatchMs = 10000;
// Shown while no batch runs, and again when a batch ends with its choices checked.
const QString IdleCaption = QStringLiteral("Progress Bar");
const QString ProcessingPrefix = QStringLiteral("Processing: ");
const QString WaitPrefix = QStringLiteral("Please wait.. ");
// What the bar's frame takes of its width, on either side of its caption.
constexpr int CaptionMargin = 12;
}  // namespace

// The undo action calls UndoBatch with no batch given.
void Form1::ConnectConversionHandlers()
{
    connect(startButton_, &QPushButton::clicked, this, &Form1::PushButton2_Click);
    connect(undoAction_, &QAction::triggered, this, [this] { UndoBatch(); });
}

void Form1::PushButton2_Click()
{
    // No rows means every row, through RowsOrEvery.
    ConvertRows({});
}

void Form1::ConvertRows(const QList<int>& rows)
{
    // A start while a batch runs is ignored, so job_ is never replaced mid-batch.
    if (IsConverting())
        return;
    // Resolved once: RequestFromControls and batchProgress_ then see the same rows, and a
    // non-empty list passes RowsOrEvery unchanged.
    const QList<int> batchRows = RowsOrEvery(rows);
    ConversionRequest request = RequestFromControls(batchRows);
    // Copied before the request is moved into the job.
    const QStringList files = request.files;
    request.jobs = QThread::idealThreadCount();
    // Declining leaves no job created and nothing changed.
    if (!ConfirmKeepingOriginals(request))
        return;
    // Replaces the previous job, which is destroyed here; every signal is connected before start()
    // below, so none is missed.
    job_ = std::make_unique<BatchJob>(std::move(request));
    filesLeft_ = std::make_unique<FilesLeft>(*job_, files);
    connect(job_.get(), &BatchJob::stepFailed, this, ApplicationErrorBoxes(dialogs_, ErrorLocation::PushButton2_Click));
    connect(job_.get(), &BatchJob::stateChanged, this, &Form1::ShowBatchState);
    connect(job_.get(), &BatchJob::started, batchProgress_, &BatchProgress::Started);
    connect(job_.get(), &BatchJob::fileStarted, this, [this](int index, const QString& inputPath) {
        batchProgress_->FileStarted(index);
        ShowFileStarted(inputPath);
    });
    connect(job_.get(), &BatchJob::fileFinished, batchProgress_,
            [this](int index, const QString&, const FileOutcome& outcome) { batchProgress_->FileFinished(index, outcome); });
    connect(job_.get(), &BatchJob::waiting, this, &Form1::ShowWaiting);
    connect(job_.get(), &BatchJob::progress, this, &Form1::ShowProgress);
    connect(job_.get(), &BatchJob::finished, this, &Form1::ShowBatchEnded);
    // Started just before the job, so the elapsed time covers the whole batch when compared with
    // LongBatchMs.
    batchClock_.start();
    batchProgress_->Begin(batchRows, files);
    job_->start();
    RefreshAfterBatchCommands();
    ShowBatchState();
}

void Form1::ShowFileStarted(const QString& inputPath)
{
    fileName_ = FileNameOfPath(inputPath);
    SetProgressCaption(CaptionWithCount(fileName_));
}

// For example, a 300 px wide bar and 180 px of prefix, extra text and count leave 300 - 12 - 180 =
// 108 px, so the file name is shortened in its middle to 108 px; a negative room becomes 0.
QString Form1::CaptionWithCount(const QString& fileName, const QString& more) const
{
    const QString count = QStringLiteral(" (") + batchProgress_->CountAndTimeLeft() + u')';
    const QFontMetrics metrics(progressBar_->font());
    const int room = progressBar_->contentsRect().width() - CaptionMargin
                     - metrics.horizontalAdvance(ProcessingPrefix + more + count);
    return ProcessingPrefix + metrics.elidedText(fileName, Qt::ElideMiddle, std::max(room, 0)) + more + count;
}

void Form1::ShowWaiting(int count)
{
    // For example a count of 3 gives "Processing: name, Please wait.. 3 (count)".
    SetProgressCaption(CaptionWithCount(fileName_, QStringLiteral(", ") + WaitPrefix + QString::number(count)));
}

void Form1::ShowProgress(int done, int total)
{
    // Done over total as a percentage: 3 of 12 gives 25.
    SetProgressValue(done / double(total) * 100);
    batchProgress_->Progress(done, total);
}

void Form1::ShowBatchEnded(const BatchResult& result)
{
    // Choices that do not pass leave the window as it was, but for their message.
    if (!result.refusal.isEmpty())
        dialogs_.ShowMessage(applicationTitle_, AsSentence(result.refusal), Dialogs::Icon::None);
    // Choices that failed their check leave the bar's value and caption as they were.
    if (result.choicesChecked) {
        SetProgressValue(0);
        SetProgressCaption(IdleCaption);
    }
    batchProgress_->End();
    RefreshAfterBatchCommands();
    if (result.closingMessage) {
        const QStringList results = result.outcome.ResultPaths();
        // The folder of the first result path; empty when there are no results.
        resultFolder_ = results.isEmpty() ? QString() : FolderOfPath(results.first());
        // Only a batch over 10 seconds that ends while the window is not active is announced, with
        // the open-folder action only when there is a folder.
        if (batchClock_.isValid() && batchClock_.elapsed() > LongBatchMs && !isActiveWindow())
            notifier_.Notify(ClosingSummary(result), resultFolder_.isEmpty() ? QString() : OpenResultFolderCaption);
        // The closing message returns the action the user chose, which is run at once.
        RunAfterBatchAction(ShowClosingMessage(dialogs_, applicationTitle_, result, AfterBatchActions(result)), result);
    }
    // Each ignored line of the record is shown in one warning report, one per line.
    if (!result.ignoredRecordLines.isEmpty()) {
        QStringList lines;
        for (const QString& line : result.ignoredRecordLines)
            lines.append(IgnoredRecordLineText(line));
        dialogs_.ShowReport(applicationTitle_,
                            QStringLiteral("The record of earlier batches holds lines that were not believed."),
                            lines.join(u'\n'), Dialogs::Icon::Warning);
    }
    notifier_.HideProgress();
}

void Form1::SetProgressValue(double value)
{
    progressBar_->SetExactValue(value);
}

void Form1::SetProgressCaption(const QString& caption)
{
    progressBar_->SetCaption(caption);
}

void Form1::closeEvent(QCloseEvent* event)
{
    // Read by the drop handler's check, so adding dropped paths can learn that the window has
    // closed.
    closed_ = true;
    // The program ends with its window: the batch ends here, not in an event loop that is over.
    job_.reset();
    QWidget::closeEvent(event);
}
