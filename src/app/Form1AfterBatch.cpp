// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/BatchProgress.h"
#include "app/Form1.h"
#include "filelist/FileListView.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QDesktopServices>
#include <QTimer>
#include <QUrl>

// Must run before any batch starts, since ConvertRows and ShowBatchEnded use batchProgress_ and
// the refresh reads both actions.
void Form1::ConnectAfterBatchCommands()
{
    batchProgress_ = new BatchProgress(*fileList_, notifier_, this);
    // The list's menu holds them: the window's controls keep the places they have.
    tryFailedAction_ = new QAction(TryFailedAgainCaption, fileList_);
    removeConvertedAction_ = new QAction(RemoveConvertedCaption, fileList_);
    fileList_->addActions({tryFailedAction_, removeConvertedAction_});
    connect(tryFailedAction_, &QAction::triggered, this, &Form1::TryFailedAgain);
    connect(removeConvertedAction_, &QAction::triggered, this, &Form1::RemoveConvertedEntries);
    // The desktop notice offers only the open-folder action, so any action chosen on it opens the
    // result folder.
    connect(&notifier_, &DesktopNotifier::ActionChosen, this, &Form1::OpenResultFolder);
    QAbstractItemModel* entries = fileList_->model();
    // Removing rows or resetting the list can leave no failed or done rows, so the actions are
    // rechecked; a batch's start and end call the refresh themselves.
    connect(entries, &QAbstractItemModel::rowsRemoved, this, &Form1::RefreshAfterBatchCommands);
    connect(entries, &QAbstractItemModel::modelReset, this, &Form1::RefreshAfterBatchCommands);
    RefreshAfterBatchCommands();
}

void Form1::RefreshAfterBatchCommands()
{
    // Each action is enabled only when no batch runs and at least one row is in its state.
    tryFailedAction_->setEnabled(!IsConverting() && !fileList_->RowsIn(RowState::Failed).isEmpty());
    removeConvertedAction_->setEnabled(!IsConverting() && !fileList_->RowsIn(RowState::Done).isEmpty());
}

void Form1::TryFailedAgain()
{
    const QList<int> failed = fileList_->RowsIn(RowState::Failed);
    // Checked again here, since the action can also arrive from the closing message through a
    // timer, after the state has changed.
    if (!failed.isEmpty() && !IsBusy())
        ConvertRows(failed);
}

void Form1::RemoveConvertedEntries()
{
    if (!IsBusy())
        fileList_->RemoveRowsIn(RowState::Done);
}

// Captions in a fixed order; for example a batch with a result folder, two failures and nothing
// kept gives Open result folder, then Try failed again.
QStringList Form1::AfterBatchActions(const BatchResult& result) const
{
    QStringList actions;
    if (!resultFolder_.isEmpty())
        actions.append(OpenResultFolderCaption);
    if (result.outcome.FailedCount() > 0)
        actions.append(TryFailedAgainCaption);
    if (!result.keptBatchId.isEmpty())
        actions.append(UndoLastBatchCaption);
    return actions;
}

void Form1::RunAfterBatchAction(const QString& action, const BatchResult& result)
{
    // The choice is matched by its caption; an empty or unknown choice does nothing.
    if (action == OpenResultFolderCaption)
        OpenResultFolder();
    else if (action == UndoLastBatchCaption)
        UndoBatch(result.keptBatchId);
    else if (action == TryFailedAgainCaption)
        // The batch that ended is still telling of its end; the next starts once it is done.
        QTimer::singleShot(0, this, &Form1::TryFailedAgain);
}

void Form1::OpenResultFolder()
{
    // Empty when the last batch produced no result paths.
    if (!resultFolder_.isEmpty())
        QDesktopServices::openUrl(QUrl::fromLocalFile(resultFolder_));
}
