// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "batch/BatchJob.h"
#include "frontend/Dialogs.h"

#include <QObject>
#include <QSet>
#include <QStringList>

// The entries of a batch that it has not finished with yet, as its signals tell them.
class FilesLeft : public QObject {
public:
    // `files` are the batch's entries, first to last.
    FilesLeft(const BatchJob& job, QStringList files);
    // The entries left, in the order of the list.
    QStringList Paths() const;

private:
    QStringList files_;
    QSet<int> finished_;
};

// Asks whether to stop the batch, naming the files it would leave unconverted; true for Yes.
bool AskToStop(Dialogs& dialogs, const QString& title, const QStringList& left);
