#pragma once

#include "app/Dialogs.h"
#include "convert/BatchInterfaces.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

class BatchOutcome;
class NumberedProcedure;

// The batch behind "Start Converting": every listed file through sox with the set bass and
// treble change, at the chosen bit rate, into the chosen folder. It reads the window through
// BatchControls at the moment each step needs a value and shows its progress through
// BatchProgress.
class BatchConversion {
public:
    BatchConversion(BatchControls& controls, BatchProgress& progress, Dialogs& dialogs, const QString& title)
        : controls_(controls), progress_(progress), dialogs_(dialogs), title_(title)
    {
    }

    // One press of "Start Converting"; a press while a batch runs does nothing.
    void PushButton2_Click();
    bool IsConverting() const { return isConverting_; }
    // Ends a running batch: the running child is ended, the current file's working files are
    // removed, and the batch returns without its closing message. Inputs are never touched.
    void Stop();

private:
    struct FileJob {
        QString inputPath;
        QString resultFolder;
        QString outputPath;
        QString bitRate;
        std::optional<int> sampleRate;  // the result's sample rate when the bit rate needs a lower one
        bool replacesInput = false;
        QString originalName;
        QString temp1, temp2, temp3;
        QString finished;  // the working file that holds the latest stage's result
        bool hasResult = false;
        QString failure;   // why the file could not be converted; empty while all is well
    };

    bool ChoicesAreValid();
    void ShowMessage(const QString& text);
    void ConvertFile(NumberedProcedure& procedure, int index, int fileCount, BatchOutcome& outcome);
    void RunStage(FileJob& job, const QString& effect, int amount, bool lastStage, int fileCount);
    bool RunPass(FileJob& job, const QString& source, const QString& target, const QStringList& passArgument,
                 std::optional<int> sampleRate, int fileCount);
    void PromoteResult(FileJob& job, BatchOutcome& outcome);
    // Fails the file unless its result holds complete audio with the input's tags; a result
    // that lasts less or more than its input never takes the input's place.
    void CheckResult(FileJob& job, BatchOutcome& outcome);
    // Gives the checked result its name in one step, durably, with the input's permissions
    // when it takes the input's place.
    void SaveResult(FileJob& job, BatchOutcome& outcome);
    static QString DiskFullReason(const QString& path);
    static void RemoveWorkingFiles(const FileJob& job);

    BatchControls& controls_;
    BatchProgress& progress_;
    Dialogs& dialogs_;
    const QString& title_;
    bool isConverting_ = false;
    bool stopRequested_ = false;
    QSet<QString> tidiedFolders_;  // folders cleared of abandoned working files in this batch
};
