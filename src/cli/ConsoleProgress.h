#pragma once

#include "convert/BatchInterfaces.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdio>

// The batch's progress on a console: on a terminal one line that counts the finished files and
// names the latest, else one line per finished file, or, when quiet, only the files that
// failed. Counts what became of every file for the closing summary.
class ConsoleProgress : public BatchProgress {
public:
    enum class Style { Terminal, Lines, Quiet };

    ConsoleProgress(Style style, QStringList files, std::FILE* stream)
        : style_(style), files_(std::move(files)), stream_(stream)
    {
    }

    // Shows the count of none finished on a terminal.
    void Begin();
    // Clears the terminal's line.
    void End();
    int FinishedCount() const { return finished_; }
    int FailedCount() const { return int(failures_.size()); }
    // What became of the files: counts, then every failed file and every file with a problem,
    // each with its reason.
    QString Summary() const;

    // BatchProgress
    double ProgressValue() const override { return value_; }
    void SetProgressValue(double value) override { value_ = value; }
    QString ProgressCaption() const override { return caption_; }
    void SetProgressCaption(const QString& caption) override { caption_ = caption; }
    void SetBusyPointer(bool) override {}
    void FileFinished(int index, const QString& inputPath, const QString& failure, const QString& problem) override;
    void FileSkipped(int index, const QString& inputPath, const QString& reason) override;

private:
    struct Entry {
        QString inputPath;
        QString reason;
    };

    QString Counter() const;
    void ShowFinished(const QString& inputPath, const QString& outcome);
    void Print(const QString& text);

    Style style_;
    QStringList files_;
    std::FILE* stream_;
    double value_ = 0;
    QString caption_;
    int finished_ = 0;
    QList<Entry> failures_;
    QList<Entry> problems_;
    QList<Entry> skipped_;
};

// "Failed: " or "Problem: ", the path, and the reason in brackets.
QString OutcomeLine(const QString& kind, const QString& inputPath, const QString& reason);
