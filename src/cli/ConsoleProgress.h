// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "batch/BatchOutcome.h"
#include "batch/FileOutcome.h"

#include <QElapsedTimer>
#include <QList>
#include <QString>

#include <cstdio>

// The batch's progress on a console: on a terminal one line that counts the finished files,
// gives the share done and the time left, and names the latest, else one line per finished file, or, when quiet, only the files that
// failed. Tallies what became of every file for the closing summary, the files left out
// before the batch included.
class ConsoleProgress {
public:
    enum class Style { Terminal, Lines, Quiet };

    // `fileCount` files go to the batch.
    ConsoleProgress(Style style, int fileCount, std::FILE* stream)
        : style_(style), fileCount_(fileCount), stream_(stream)
    {
    }

    // `inputPath` is not handed to the batch, for `reason`; its result is `resultPath`, if any.
    void Skip(const QString& inputPath, const QString& reason, const QString& resultPath = {});
    // The folder scans left out `count` hidden and backup files, which the summary tells.
    void SetHiddenFiles(int count) { hiddenFiles_ = count; }

    // Shows the count of none finished on a terminal.
    void Begin();
    // Clears the terminal's line.
    void End();
    int FinishedCount() const { return finished_; }
    // What became of the files, those left out before the batch first.
    const BatchOutcome& Outcome() const { return outcome_; }
    // What became of the files: counts, then every failed file, every file with a problem and
    // every skipped file, each with its reason.
    QString Summary() const;
    // The same as one JSON object: the counts, and every file with its outcome and reasons.
    QByteArray JsonSummary() const;

    // The batch is done with list entry `listIndex`, whose text is `inputPath`.
    void FileFinished(int listIndex, const QString& inputPath, const FileOutcome& outcome);

private:
    QString Counter() const;
    QString TimeLeft() const;
    void ShowFinished(const QString& inputPath, const QString& outcome);
    void Print(const QString& text);

    Style style_;
    int fileCount_;
    std::FILE* stream_;
    int finished_ = 0;
    int skippedBeforeBatch_ = 0;
    int hiddenFiles_ = 0;
    QElapsedTimer clock_;
    BatchOutcome outcome_;
};

// "skipped 3 hidden files; --all to include them"
QString HiddenFilesNote(int count);

// "Failed: " or "Problem: ", the path, and the reason in brackets.
QString OutcomeLine(const QString& kind, const QString& inputPath, const QString& reason);
