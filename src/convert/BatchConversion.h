// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Dialogs.h"
#include "convert/BatchInterfaces.h"

#include <QList>
#include <QSet>
#include <QString>

#include <utility>

class BatchOutcome;
class FileConversion;
class NumberedProcedure;

// The batch behind "Start Converting": every listed file through sox with the set bass and
// treble change, at the chosen bit rate, into the chosen folder. Up to `jobs` files are
// converted at once, each reading the window through BatchControls when it starts; progress
// shows through BatchProgress. Results are the same whatever the number of jobs.
class BatchConversion {
public:
    // `title` is the caption of the batch's message boxes.
    BatchConversion(BatchControls& controls, BatchProgress& progress, Dialogs& dialogs, QString title,
                    int jobs = 1);
    ~BatchConversion();
    BatchConversion(const BatchConversion&) = delete;
    BatchConversion& operator=(const BatchConversion&) = delete;

    // One press of "Start Converting"; returns when the batch has ended. A press while a batch
    // runs does nothing.
    void Run();
    // The window knows its title only once it has loaded.
    void SetTitle(QString title) { title_ = std::move(title); }
    bool IsConverting() const { return isConverting_; }
    // Ends a running batch: every running child is ended, the started files' working files are
    // removed, and the batch returns, with the closing message for the files it finished when
    // `closingMessage` is true, else without one. Inputs are never touched.
    void Stop(bool closingMessage = false);

private:
    bool ChoicesAreValid();
    void ShowMessage(const QString& text);
    // Runs the files, up to `jobs_` at once, until every one has ended or the batch is stopped.
    void ConvertFiles(NumberedProcedure& procedure, int fileCount, BatchOutcome& outcome);
    void EndRunningFiles();

    BatchControls& controls_;
    BatchProgress& progress_;
    Dialogs& dialogs_;
    QString title_;
    int jobs_;
    bool isConverting_ = false;
    bool stopRequested_ = false;
    bool reportWhenStopped_ = false;
    QList<FileConversion*> running_;
};
