// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "convert/BatchInterfaces.h"

#include <QList>
#include <QString>

#include <cstdio>

// The batch's progress on a console: on a terminal one line that counts the finished files and
// names the latest, else one line per finished file, or, when quiet, only the files that
// failed. Records what became of every file for the closing summary, the files left out
// before the batch included.
class ConsoleProgress : public BatchProgress {
public:
    enum class Style { Terminal, Lines, Quiet };

    // `fileCount` files go to the batch.
    ConsoleProgress(Style style, int fileCount, std::FILE* stream)
        : style_(style), fileCount_(fileCount), stream_(stream)
    {
    }

    // `inputPath` is not handed to the batch, for `reason`.
    void Skip(const QString& inputPath, const QString& reason);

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

    // BatchProgress
    double ProgressValue() const override { return value_; }
    void SetProgressValue(double value) override { value_ = value; }
    QString ProgressCaption() const override { return caption_; }
    void SetProgressCaption(const QString& caption) override { caption_ = caption; }
    void SetBusyPointer(bool) override {}
    void FileFinished(int index, const QString& inputPath, const QString& failure, const QString& problem) override;
    void FileSkipped(int index, const QString& inputPath, const QString& reason) override;

private:
    // What became of one file; the texts that are not empty say why.
    struct Entry {
        QString inputPath;
        QString failure;
        QString problem;
        QString skipped;
    };

    int Count(QString Entry::*reason) const;
    QString Counter() const;
    void ShowFinished(const QString& inputPath, const QString& outcome);
    void Print(const QString& text);

    Style style_;
    int fileCount_;
    std::FILE* stream_;
    double value_ = 0;
    QString caption_;
    int finished_ = 0;
    int skippedBeforeBatch_ = 0;
    QList<Entry> entries_;  // those skipped before the batch first, then the batch's as they finished
};

// "Failed: " or "Problem: ", the path, and the reason in brackets.
QString OutcomeLine(const QString& kind, const QString& inputPath, const QString& reason);
