// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/BatchOutcome.h"

#include <QSet>

#include <algorithm>

void BatchOutcome::Add(int listIndex, const QString& inputPath, const FileOutcome& outcome)
{
    if (outcome.kind == FileOutcome::Kind::Skipped) {
        skipped_.append({listIndex, inputPath, outcome.reason});
        return;
    }
    for (const QString& problem : outcome.problems)
        warnings_.append({listIndex, inputPath, problem});
    if (outcome.kind == FileOutcome::Kind::Failed)
        failures_.append({listIndex, inputPath, outcome.reason});
    else
        converted_.insert(listIndex, outcome.resultPath);
}

QList<BatchOutcome::Entry> BatchOutcome::InListOrder(QList<Entry> entries)
{
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& first, const Entry& second) { return first.listIndex < second.listIndex; });
    return entries;
}

int BatchOutcome::FilesIn(const QList<Entry>& entries)
{
    QSet<int> files;
    for (const Entry& entry : entries)
        files.insert(entry.listIndex);
    return int(files.size());
}

