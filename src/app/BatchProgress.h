// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "batch/FileOutcome.h"
#include "filelist/RowState.h"
#include "frontend/BatchTimeLeft.h"

#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class DesktopNotifier;
class FileListView;

// What the window shows of where a batch is, beyond its bar: each of the batch's rows marked as
// it goes, the count and the time left beside the bar's caption, and the task-bar entry's share
// of the audio done. The time left comes from the length of the songs, read on a worker thread
// as the batch starts.
class BatchProgress : public QObject {
    Q_OBJECT

public:
    BatchProgress(FileListView& list, DesktopNotifier& notifier, QObject* parent = nullptr);

    // A batch of `files`, the list's entries `rows` (1-based, in the batch's order), is to start.
    void Begin(const QList<int>& rows, const QStringList& files);
    // Its choices passed their checks: its rows wait for their turn. A batch that does not start
    // leaves the marks of the one before.
    void Started();
    // The batch's file `index` (1-based) has started or ended.
    void FileStarted(int index);
    void FileFinished(int index, const FileOutcome& outcome);
    // `done` of the batch's `total` files have ended.
    void Progress(int done, int total);
    // Rows the batch did not get to lose their marks.
    void End();
    // "37 of 412, about 3 min left": the latest file started and the batch's count, with the time
    // left once it is known.
    QString CountAndTimeLeft() const;

private:
    void MarkRow(int index, RowState state, const QString& note = {});

    FileListView& list_;
    DesktopNotifier& notifier_;
    QList<int> rows_;
    int current_ = 0;
    int done_ = 0;
    BatchTimeLeft timeLeft_;
    QElapsedTimer clock_;
    QFutureWatcher<QList<double>> lengths_;
};
