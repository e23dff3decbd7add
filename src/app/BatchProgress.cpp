// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/BatchProgress.h"

#include "app/DesktopNotifier.h"
#include "app/Sentence.h"
#include "filelist/FileListView.h"
#include "frontend/PlainReason.h"

#include <QtConcurrent/QtConcurrentRun>

BatchProgress::BatchProgress(FileListView& list, DesktopNotifier& notifier, QObject* parent)
    : QObject(parent), list_(list), notifier_(notifier)
{
    // When the lengths that Begin reads on a worker thread arrive, they are handed to the time
    // estimate on this object's thread.
    connect(&lengths_, &QFutureWatcher<QList<double>>::finished, this,
            [this] { timeLeft_.SetAudioSeconds(lengths_.result()); });
}

void BatchProgress::Begin(const QList<int>& rows, const QStringList& files)
{
    rows_ = rows;
    current_ = 0;
    done_ = 0;
    // A fresh estimate forgets the previous batch's lengths and finished files until the new
    // lengths come in.
    timeLeft_ = {};
    clock_.start();
    // The watcher drops the lengths of an earlier batch that are still being read.
    lengths_.setFuture(QtConcurrent::run(AudioSecondsOf, files));
}

void BatchProgress::Started()
{
    // Batch indexes run from 1 to the row count; MarkRow maps each one to its list row.
    for (int index = 1; index <= rows_.size(); ++index)
        MarkRow(index, RowState::Waiting);
}

void BatchProgress::FileStarted(int index)
{
    current_ = index;
    MarkRow(index, RowState::Converting);
}

void BatchProgress::FileFinished(int index, const FileOutcome& outcome)
{
    timeLeft_.FileFinished(index);
    switch (outcome.kind) {
    case FileOutcome::Kind::Converted:
        // Each outcome sets a row state and a sentence as the row's note. A failure's reason is
        // put into plain words first; a skip's reason is shown as given.
        return MarkRow(index, RowState::Done, AsSentence(QStringLiteral("saved as ") + outcome.resultPath));
    case FileOutcome::Kind::ConvertedWithProblems:
        return MarkRow(index, RowState::Done,
                       AsSentence(QStringLiteral("saved as %1, with a problem: %2")
                                      .arg(outcome.resultPath, outcome.problems.join(QStringLiteral("; ")))));
    case FileOutcome::Kind::Failed:
        return MarkRow(index, RowState::Failed, AsSentence(PlainReason(outcome.reason)));
    case FileOutcome::Kind::Skipped:
        return MarkRow(index, RowState::Skipped, AsSentence(outcome.reason));
    }
}

void BatchProgress::Progress(int done, int total)
{
    // Until lengths are known, ShareDone is empty and the file count is used instead: 3 of 12 done
    // gives 0.25.
    done_ = done;
    // The task-bar entry moves with the audio done where the songs' lengths are known.
    notifier_.ShowProgress(timeLeft_.ShareDone().value_or(double(done) / total));
}

void BatchProgress::End()
{
    // Only rows still Waiting or Converting are unmarked, so Done, Failed and Skipped marks stay.
    // Rows past the list's current count are passed over.
    for (int index = 1; index <= rows_.size(); ++index) {
        const int row = rows_.at(index - 1);
        if (row <= list_.Count()
            && (list_.RowStateAt(row) == RowState::Waiting || list_.RowStateAt(row) == RowState::Converting))
            MarkRow(index, RowState::Unmarked);
    }
    notifier_.HideProgress();
}

QString BatchProgress::CountAndTimeLeft() const
{
    QString text = QStringLiteral("%1 of %2").arg(current_).arg(rows_.size());
    // The time left is added only while files remain; with 12 of 12 done the text is just "12 of
    // 12".
    if (const std::optional<qint64> left = timeLeft_.SecondsLeft(clock_.elapsed()); left && done_ < rows_.size())
        text += QStringLiteral(", ") + TimeLeftText(*left);
    return text;
}

void BatchProgress::MarkRow(int index, RowState state, const QString& note)
{
    // The list is locked while its batch runs, so entry and row stay one.
    const int row = rows_.value(index - 1);
    // An index outside the batch gives row 0 through value(), which the range check drops, as it
    // drops a row past the end of the list.
    if (row >= 1 && row <= list_.Count())
        list_.MarkRow(row, state, note);
}
