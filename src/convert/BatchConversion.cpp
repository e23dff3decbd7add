// SPDX-License-Identifier: GPL-3.0-or-later
#include "convert/BatchConversion.h"

#include "platform/ErrorReport.h"
#include "convert/BatchFiles.h"
#include "convert/BatchJournal.h"
#include "convert/BatchOutcome.h"
#include "convert/FileConversion.h"
#include "convert/Shell32.h"
#include "convert/ToolDeployment.h"
#include "platform/ApplicationError.h"
#include "platform/PathUtils.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QScopeGuard>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace {
const QString SlidersAtZeroMessage =
    QStringLiteral("The increase/decrease is set to 0. Please move slider to set increase/decrease and try again.");
const QString NoFilesMessage = QStringLiteral("No files added.");
const QString NoFolderMessage = QStringLiteral("Folder does not exist. Please select another folder.");
const QString DefaultCaption = QStringLiteral("Progress Bar");
}  // namespace

// A jobs count of 0 or below still converts one file at a time.
BatchConversion::BatchConversion(BatchControls& controls, BatchProgress& progress, Dialogs& dialogs,
                                 QString title, int jobs)
    : controls_(controls), progress_(progress), dialogs_(dialogs), title_(std::move(title)), jobs_(std::max(1, jobs))
{
}

BatchConversion::~BatchConversion()
{
    // Ends any running children so none outlive this object; does nothing when no batch runs.
    Stop();
}

void BatchConversion::Run()
{
    // ConvertFiles runs a nested event loop, so a second press can arrive while this Run is still
    // on the stack.
    if (isConverting_)
        return;
    isConverting_ = true;
    // Whatever way the batch ends, a later press starts a new one.
    const auto notConverting = qScopeGuard([this] { isConverting_ = false; });
    stopRequested_ = false;
    reportWhenStopped_ = false;
    NumberedProcedure procedure(dialogs_, ErrorLocation::PushButton2_Click);
    BatchOutcome outcome;
    bool valid = false;
    bool deployed = false;
    QString toolProblem;
    int fileCount = 0;
    // Each step runs through the procedure under its number, so a failure in it is reported with
    // that number; flags set inside the lambdas decide which later steps run.
    procedure.Line(100, [&] { valid = ChoicesAreValid(); });
    if (valid) {
        procedure.Line(102, [&] { progress_.SetBusyPointer(true); });
        procedure.Line(104, [&] {
            toolProblem = DeployTools();
            deployed = toolProblem.isEmpty();
        });
        procedure.Line(106, [&] {
            if (!toolProblem.isEmpty())
                ShowMessage(toolProblem);
        });
        if (deployed) {
            procedure.Line(108, [&] { fileCount = controls_.FileCount(); });
            ConvertFiles(procedure, fileCount, outcome);
        }
        // Clean-up runs whenever the choices passed, even when deployment failed.
        procedure.Line(134, [&] { RemoveSoxTools(); });
        procedure.Line(136, [&] { progress_.SetBusyPointer(false); });
        procedure.Line(138, [&] { progress_.SetProgressValue(0); });
        procedure.Line(140, [&] { progress_.SetProgressCaption(DefaultCaption); });
        procedure.Line(142, [&] {
            // The closing report follows a deployed batch that ran to its end, or one stopped with
            // a closing message asked for.
            if (deployed && (!stopRequested_ || reportWhenStopped_)) {
                progress_.BatchEnded(outcome.Summary(fileCount, stopRequested_));
                outcome.ShowClosingMessage(dialogs_, title_, fileCount, stopRequested_);
            }
        });
    }
}

void BatchConversion::Stop(bool closingMessage)
{
    if (!isConverting_)
        return;
    stopRequested_ = true;
    reportWhenStopped_ = closingMessage;
    EndRunningFiles();
}

void BatchConversion::EndRunningFiles()
{
    // A copy is walked, since each file's Finished handler removes that file from running_.
    for (FileConversion* file : QList<FileConversion*>(running_))
        file->End();
}

bool BatchConversion::ChoicesAreValid()
{
    // The first failing check is the only one shown: with both sliders at 0 and no files, only the
    // slider message appears.
    if (controls_.BassAmount() == 0 && controls_.TrebleAmount() == 0) {
        ShowMessage(SlidersAtZeroMessage);
        return false;
    }
    if (controls_.FileCount() <= 0) {
        ShowMessage(NoFilesMessage);
        return false;
    }
    // A folder is needed only when results do not go beside their originals.
    if (!controls_.SaveBesideOriginalSelected() && !IsFolder(controls_.OutputFolderText())) {
        ShowMessage(NoFolderMessage);
        return false;
    }
    return true;
}

void BatchConversion::ShowMessage(const QString& text)
{
    dialogs_.ShowMessage(title_, text, Dialogs::Icon::None);
}

void BatchConversion::ConvertFiles(NumberedProcedure& procedure, int fileCount, BatchOutcome& outcome)
{
    QSet<QString> tidiedFolders;
    // Every entry's file as the batch starts, before any result has replaced one of them.
    BatchFiles files;
    for (int index = 1; index <= fileCount; ++index) {
        try {
            // An entry whose text cannot be read is left out of files.
            files.AddInput(index, controls_.FileText(index));
        } catch (const ApplicationError&) {
            // Reported when the entry's turn comes.
        }
    }
    BatchJournal journal;
    QSet<QString> metFiles;
    const FileConversion::Batch batch{procedure, outcome, progress_, dialogs_, tidiedFolders, files, journal};
    QEventLoop loop;
    int nextIndex = 1;
    int finished = 0;
    // The caption counts behind the latest file's name while its children run, as a single
    // child's wait does.
    int cycles = 0;
    QString label;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    // Counts poll ticks; from CaptionCycle on, the caption shows the wait behind the latest label,
    // and starting a file resets the count.
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (++cycles >= CaptionCycle)
            progress_.SetProgressCaption(WaitCaption(label, cycles));
    });
    ticker.start(PollInterval);

    std::function<void()> startMore = [&] {
        // With jobs_ 2 and five files, entries 1 and 2 start here and each finish starts the next,
        // until a stop or the end of the list.
        while (!stopRequested_ && running_.size() < jobs_ && nextIndex <= fileCount) {
            const int index = nextIndex++;
            auto* file = new FileConversion(batch, index);
            running_.append(file);
            // The finished file leaves running_, is deleted later rather than inside its own
            // signal, counts toward progress and frees a slot.
            QObject::connect(file, &FileConversion::Finished, [&, file] {
                metFiles.insert(file->SourcePath());
                running_.removeOne(file);
                file->deleteLater();
                // The third of four ended files gives 75.
                procedure.Line(114, [&] { progress_.SetProgressValue(++finished / double(fileCount) * 100); });
                startMore();
            });
            procedure.Line(110, [&] { progress_.SetBusyPointer(true); });
            file->Start(controls_);
            procedure.Line(116, [&] {
                label = QStringLiteral("Processing: ") + FileNameOfPath(file->InputPath());
                progress_.SetProgressCaption(label);
                cycles = 0;
            });
        }
        // Once nothing runs, after the last entry or after a stop, the nested loop is left.
        if (running_.isEmpty())
            loop.quit();
    };
    startMore();
    // With nothing started, no Finished signal would ever quit the loop. Afterwards the record is
    // closed, with the files met, only when every entry was started and all have ended.
    if (!running_.isEmpty())
        loop.exec();
    // A batch that was stopped, or ended with the program, keeps its record for the next run.
    if (!stopRequested_ && running_.isEmpty() && nextIndex > fileCount)
        journal.Close(metFiles);
    // The loop also returns when the whole program quits; no child may outlive the batch then.
    EndRunningFiles();
    // Children still listed after being ended are deleted here.
    while (!running_.isEmpty())
        delete running_.takeFirst();
}
