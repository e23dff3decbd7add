// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "batch/FileOutcome.h"

#include <QElapsedTimer>
#include <QList>
#include <QString>

#include <cstdio>

// The batch's progress on a console: on a terminal one line that counts the finished files,
// gives the share done and the time left, and names the latest, else one line per finished file, or, when quiet, only the files that
// failed. Records what became of every file for the closing summary, the files left out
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
    int FailedCount() const { return Count(&Entry::failure); }
    // What became of the files: counts, then every failed file, every file with a problem and
    // every skipped file, each with its reason.
    QString Summary() const;
    // The same as one JSON object: the counts, and every file with its outcome and reasons.
    QByteArray JsonSummary() const;

    // The batch is done with `inputPath`.
    void FileFinished(const QString& inputPath, const FileOutcome& outcome);

private:
    // What became of one file; the texts that are not empty say why.
    struct Entry {
        QString inputPath;
        QString failure;
        QString problem;
        QString skipped;
        QString resultPath;  // where its result stands, if it has one
    };

    int Count(QString Entry::*reason) const;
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
    QList<Entry> entries_;  // those skipped before the batch first, then the batch's as they finished
};

// "skipped 3 hidden files; --all to include them"
QString HiddenFilesNote(int count);

// "Failed: " or "Problem: ", the path, and the reason in brackets.
QString OutcomeLine(const QString& kind, const QString& inputPath, const QString& reason);
