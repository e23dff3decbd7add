// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ScriptedDialogs.h"
#include "batch/BatchJob.h"
#include "batch/ConversionRequest.h"
#include "frontend/ApplicationErrorBox.h"
#include "frontend/ClosingMessage.h"
#include "platform/ApplicationError.h"
#include "platform/PathUtils.h"

#include <QEventLoop>
#include <QList>
#include <QStringList>

#include <optional>

// The closing message's headings of its lists of files.
inline const QString NotConvertedHeading = QStringLiteral("These files could not be converted:\n");
inline const QString WithProblemHeading = QStringLiteral("These files were converted, with a problem:\n");

// A file as the closing message lists it: its name, its folder and the reason, and sox's own
// line beneath when the reason was one of sox's.
inline QString ListedFile(const QString& path, const QString& reason, const QString& soxLine = QString())
{
    QString line = FileNameOfPath(path) + QStringLiteral(" (in ") + FolderOfPath(path) + QStringLiteral("): ") + reason;
    if (!soxLine.isEmpty())
        line += QStringLiteral("\n    sox said: ") + soxLine;
    return line;
}

// The window's choices as plain values, for driving the batch without a window.
struct ListedControls {
    int bass = 0;
    int treble = 0;
    QString bitrate = QStringLiteral("128 kbps");  // a "kbps" entry, or "Same bit rate as input file"
    bool saveToFolder = true;
    QString folder;
    QStringList files;
    // The list as the batch starts, when it differs from `files`, which the batch reads as each
    // file starts.
    std::optional<QStringList> listedAtStart;

    ConversionRequest Request(int jobs = 1) const
    {
        ConversionRequest request;
        request.bass = bass;
        request.treble = treble;
        request.bitrate = BitrateChoiceOfEntry(bitrate);
        request.inPlace = !saveToFolder;
        request.folder = folder;
        request.files = listedAtStart.value_or(files);
        request.entryWhenStarted = [files = files](int index) {
            if (index < 1 || index > files.size())
                throw ApplicationError(ErrorText::SubscriptOutOfRange);
            return files.at(index - 1);
        };
        request.jobs = jobs;
        return request;
    }
};

// Shows the failed steps of `job` through `dialogs` as the window does.
inline void ShowStepFailures(BatchJob& job, Dialogs& dialogs)
{
    QObject::connect(&job, &BatchJob::stepFailed, ApplicationErrorBoxes(dialogs, ErrorLocation::PushButton2_Click));
}

// Runs `job` to its end and shows through `dialogs` what the window shows while a batch runs
// and when it ends: its failed steps, why it did not start, or its closing message. Returns
// what the batch came to.
inline BatchResult RunToEnd(BatchJob& job, Dialogs& dialogs)
{
    ShowStepFailures(job, dialogs);
    const QString title = QStringLiteral("Brevanto");
    BatchResult result;
    QEventLoop loop;
    QObject::connect(&job, &BatchJob::finished, &loop, [&](const BatchResult& finished) {
        result = finished;
        loop.quit();
    });
    job.start();
    loop.exec();
    if (!result.refusal.isEmpty())
        dialogs.ShowMessage(title, result.refusal, Dialogs::Icon::None);
    if (result.closingMessage)
        ShowClosingMessage(dialogs, title, result);
    return result;
}

// Runs one batch over the choices in `controls` without a window and returns the texts of the
// message boxes it showed.
inline QStringList RunBatch(const ListedControls& controls, int jobs = 1)
{
    ScriptedDialogs dialogs;
    BatchJob job(controls.Request(jobs));
    RunToEnd(job, dialogs);
    return dialogs.MessageTexts();
}
