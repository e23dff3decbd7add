// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/BatchOutcome.h"

#include <algorithm>

// Files are kept in the order they are added; sorting is left to the readers.
void BatchOutcome::Add(int listIndex, const QString& inputPath, const FileOutcome& outcome)
{
    files_.append({listIndex, inputPath, outcome});
}

QList<BatchOutcome::File> BatchOutcome::Files() const
{
    QList<File> files = files_;
    // stable_sort keeps files with equal listIndex, such as several added as entry 0, in the order
    // they were added.
    std::stable_sort(files.begin(), files.end(),
                     [](const File& first, const File& second) { return first.listIndex < second.listIndex; });
    return files;
}

QStringList BatchOutcome::ResultPaths() const
{
    QStringList paths;
    // Both converted kinds have a result path; failed and skipped files give none.
    for (const File& file : Files())
        if (file.outcome.kind == FileOutcome::Kind::Converted || file.outcome.kind == FileOutcome::Kind::ConvertedWithProblems)
            paths.append(file.outcome.resultPath);
    return paths;
}

QList<BatchOutcome::Entry> BatchOutcome::Failures() const
{
    return ReasonsOf(FileOutcome::Kind::Failed);
}

QList<BatchOutcome::Entry> BatchOutcome::Warnings() const
{
    QList<Entry> warnings;
    // One entry for each problem: a file with three problems gives three entries, and a file with
    // none gives none.
    for (const File& file : Files())
        for (const QString& problem : file.outcome.problems)
            warnings.append({file.listIndex, file.inputPath, problem});
    return warnings;
}

QList<BatchOutcome::Entry> BatchOutcome::Skipped() const
{
    return ReasonsOf(FileOutcome::Kind::Skipped);
}

int BatchOutcome::ConvertedCount() const
{
    return Count(FileOutcome::Kind::Converted) + Count(FileOutcome::Kind::ConvertedWithProblems);
}

int BatchOutcome::WithProblemCount() const
{
    // Counts files that have any problem, whatever their kind, not the number of problems.
    return int(std::count_if(files_.cbegin(), files_.cend(),
                             [](const File& file) { return !file.outcome.problems.isEmpty(); }));
}

int BatchOutcome::Count(FileOutcome::Kind kind) const
{
    return int(std::count_if(files_.cbegin(), files_.cend(), [kind](const File& file) { return file.outcome.kind == kind; }));
}

QList<BatchOutcome::Entry> BatchOutcome::ReasonsOf(FileOutcome::Kind kind) const
{
    QList<Entry> entries;
    for (const File& file : Files())
        if (file.outcome.kind == kind)
            entries.append({file.listIndex, file.inputPath, file.outcome.reason});
    return entries;
}
