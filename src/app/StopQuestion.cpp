// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/StopQuestion.h"

#include "frontend/FileInFolder.h"

namespace {
const QString StopQuestion = QStringLiteral("Stop converting? Files already converted are kept.");
}  // namespace

// Records every index that the job reports as finished; the indices count from 1, as Paths reads
// them.
FilesLeft::FilesLeft(const BatchJob& job, QStringList files) : files_(std::move(files))
{
    connect(&job, &BatchJob::fileFinished, this, [this](int index) { finished_.insert(index); });
}

// Keeps the entries whose one-based index was never reported: of three files with the second
// finished, the first and third remain, in list order.
QStringList FilesLeft::Paths() const
{
    QStringList left;
    for (qsizetype i = 0; i < files_.size(); ++i)
        if (!finished_.contains(int(i) + 1))
            left.append(files_.at(i));
    return left;
}

// The details are a heading (singular for exactly one file) followed by each path in its
// FileInFolder form, one per line.
bool AskToStop(Dialogs& dialogs, const QString& title, const QStringList& left)
{
    QStringList lines;
    for (const QString& path : left)
        lines.append(FileInFolder(path));
    const QString heading = left.size() == 1 ? QStringLiteral("1 file is not converted yet:")
                                             : QStringLiteral("%1 files are not converted yet:").arg(left.size());
    return dialogs.AskYesNoWithDetails(title, StopQuestion, heading + u'\n' + lines.join(u'\n'));
}
