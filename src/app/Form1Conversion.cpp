// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Form1.h"
#include "app/CaptionProgressBar.h"
#include "app/Sentence.h"
#include "app/StopQuestion.h"
#include "frontend/ApplicationErrorBox.h"
#include "frontend/ClosingMessage.h"
#include "platform/PathUtils.h"

#include <QAction>
#include <QCloseEvent>
#include <QPushButton>
#include <QThread>

namespace {
// A batch that takes longer is announced on the desktop when it ends out of the user's sight.
constexpr qint64 LongBatchMs = 10000;
const QString IdleCaption = QStringLiteral("Progress Bar");
const QString ProcessingPrefix = QStringLiteral("Processing: ");
const QString WaitPrefix = QStringLiteral("Please wait.. ");
}  // namespace

void Form1::ConnectConversionHandlers()
{
    connect(startButton_, &QPushButton::clicked, this, &Form1::PushButton2_Click);
    connect(undoAction_, &QAction::triggered, this, [this] { UndoBatch(); });
}

void Form1::PushButton2_Click()
{
    if (IsConverting())
        return;
    ConversionRequest request = RequestFromControls();
    request.jobs = QThread::idealThreadCount();
    if (!ConfirmKeepingOriginals(request))
        return;
    const QStringList files = request.files;
    job_ = std::make_unique<BatchJob>(std::move(request));
    filesLeft_ = std::make_unique<FilesLeft>(*job_, files);
    connect(job_.get(), &BatchJob::stepFailed, this, ApplicationErrorBoxes(dialogs_, ErrorLocation::PushButton2_Click));
    connect(job_.get(), &BatchJob::stateChanged, this, &Form1::ShowBatchState);
    connect(job_.get(), &BatchJob::fileStarted, this, [this](int, const QString& inputPath) { ShowFileStarted(inputPath); });
    connect(job_.get(), &BatchJob::waiting, this, &Form1::ShowWaiting);
    connect(job_.get(), &BatchJob::progress, this, &Form1::ShowProgress);
    connect(job_.get(), &BatchJob::finished, this, &Form1::ShowBatchEnded);
    batchClock_.start();
    job_->start();
    ShowBatchState();
}

void Form1::ShowFileStarted(const QString& inputPath)
{
    fileCaption_ = ProcessingPrefix + FileNameOfPath(inputPath);
    SetProgressCaption(fileCaption_);
}

void Form1::ShowWaiting(int count)
{
    SetProgressCaption(fileCaption_ + QStringLiteral(", ") + WaitPrefix + QString::number(count));
}

void Form1::ShowProgress(int done, int total)
{
    SetProgressValue(done / double(total) * 100);
    notifier_.ShowProgress(double(done) / total);
}

void Form1::ShowBatchEnded(const BatchResult& result)
{
    // Choices that do not pass leave the window as it was, but for their message.
    if (!result.refusal.isEmpty())
        dialogs_.ShowMessage(applicationTitle_, AsSentence(result.refusal), Dialogs::Icon::None);
    if (result.choicesChecked) {
        SetProgressValue(0);
        SetProgressCaption(IdleCaption);
    }
    if (result.closingMessage) {
        notifier_.HideProgress();
        if (batchClock_.isValid() && batchClock_.elapsed() > LongBatchMs && !isActiveWindow())
            notifier_.Notify(ClosingSummary(result));
        if (ShowClosingMessage(dialogs_, applicationTitle_, result,
                               result.keptBatchId.isEmpty() ? QString() : UndoLastBatchCaption))
            UndoBatch(result.keptBatchId);
    }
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
    closed_ = true;
    // The program ends with its window: the batch ends here, not in an event loop that is over.
    job_.reset();
    QWidget::closeEvent(event);
}
