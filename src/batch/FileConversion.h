// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "batch/BatchHistory.h"
#include "batch/BatchJournal.h"
#include "batch/BatchPlanner.h"
#include "batch/ConversionCommands.h"
#include "batch/ConversionRequest.h"
#include "batch/FileOutcome.h"
#include "batch/WorkingFiles.h"
#include "tags/TrackLoudness.h"
#include "tools/ChildPipeline.h"
#include "tools/ChildProcess.h"
#include "platform/FileClaim.h"
#include "platform/FileIdentity.h"

#include <QFuture>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class BitRateProbe;
class NumberedProcedure;
class StagedTools;

// One listed file's way through a batch: its names, its bit rate (probed when the input's own
// rate is asked for), the one sox child that applies the bass and then the treble change and
// writes the result's working file (for an MP3, reading what the decoder child hands it), a second sox child that decodes the result for its
// loudness when the input's tags give one, and the checked result taking its name. Children end
// as events and the file reads and writes run on a worker thread, so several files can be
// converted at once while the window's thread stays free.
class FileConversion : public QObject {
    Q_OBJECT

public:
    // What every file of a batch shares: the request, where failures are reported, the names
    // handed out so far and the folders already cleared of abandoned working files.
    struct Batch {
        const ConversionRequest& request;
        NumberedProcedure& procedure;
        BatchPlanner& planner;
        WorkingNames& temporaryNames;  // the probe's report and the decoded audio, in the private folder
        QSet<QString>& tidiedFolders;
        BatchJournal& journal;
        const StagedTools& tools;
        BatchHistory* history;  // where replaced inputs are kept; none when they are replaced for good
    };

    FileConversion(const Batch& batch, int listIndex, QObject* parent = nullptr);
    // Waits for the file's work on the worker thread, which holds on to the batch.
    ~FileConversion() override;

    // Reads entry `listIndex`, works out the names and reads what the tools will need, up to
    // ReadyForTools. Finished follows, also when nothing could be started.
    void Start();
    // Starts the file's first child; the batch calls it once ReadyForTools has come and one of
    // its places for tools is free.
    void StartTools();
    // Ends the running child and removes the working files; the input stays untouched and
    // nothing is recorded for the file. A result that is being saved is saved first and counts.
    // Finished follows.
    void End();
    int ListIndex() const { return listIndex_; }
    const QString& InputPath() const { return plan_.inputPath; }
    // The file that was read: the list entry's file, or the file its link leads to when the
    // result replaces it.
    const QString& SourcePath() const { return plan_.sourcePath; }
    // What became of the file; nothing when it was ended.
    const std::optional<FileOutcome>& Outcome() const { return outcome_; }

signals:
    // All is ready for the file's first child, which waits for StartTools.
    void ReadyForTools();
    // No tool runs for the file any more: what is left is checking and saving its result, which
    // needs little processor, so the batch may start its next file meanwhile.
    void ToolsEnded();
    void Finished();

private:
    // Claims the input that the result replaces, waiting while another run works on it.
    void ClaimInput();
    // Reads what the input holds and what the records of batches say of it.
    void CheckRecord();
    void StartWork();
    // Runs `start` once the file may run tools: at once when it already runs them.
    void WhenToolsMayRun(std::function<void()> start);
    void StartProbe();
    void ProbeEnded();
    // The children that convert the file, made ready before it may run them.
    struct SoxChildren {
        ConversionCommands commands;
        std::optional<PreparedChild> sox;
        std::optional<PreparedChild> decoder;  // none when sox reads the input itself
    };
    void PrepareSox();
    // On the worker thread: the working file and the children's commands and fences.
    void MakeSoxChildren(SoxChildren& children);
    // Starts the decoder, which fills sox's input while the file waits for its place; sox
    // starts with the place.
    void StartConversion(const std::shared_ptr<const SoxChildren>& children);
    void SoxNotStarted();
    void SoxEnded();
    // The song's length is the decoder's count, where a decoder read the input.
    QString AddGaplessInfo(std::optional<qint64> decodedSamples);
    void StartLoudnessMeasure();
    void LoudnessDecodeEnded();
    void SaveResult();
    void Finish();
    // Records what became of the file, with what went wrong around its saved result, unless
    // `error` was thrown on the way; then removes its working files. Finished follows.
    void Conclude(std::exception_ptr error, const QStringList& saveProblems);
    void Skip(const QString& reason);
    void RemoveWorkingFiles();
    void EmitFinishedLater();
    // Runs `work` on a worker thread, then `done` here with what it threw, unless the file
    // was ended meanwhile without a result to save.
    template <typename Work, typename Done>
    void WorkOffThread(Work work, Done done);
    std::unique_ptr<ChildProcess> NewChild(void (FileConversion::*ended)());

    Batch batch_;
    int listIndex_;
    bool ended_ = false;
    bool holdsTools_ = false;  // the batch gave the file a place for its tools
    std::function<void()> toolsStart_;  // what runs when it does
    bool saving_ = false;  // the result is being checked and saved on the worker thread
    bool finishing_ = false;  // Finished is on its way
    FilePlan plan_;
    std::optional<FileIdentity> readVersion_;  // the input as it was when its conversion started
    QByteArray readContent_;                   // its content hash, when the result replaces it
    FileClaim claim_;
    QString bitRate_;
    ConversionChoices choices_;
    QString guardFolder_;  // where sox keeps its clipping guard's copy of the audio
    QString decodedAudio_;  // the result decoded for its loudness, where the input's tags give one
    bool measureLoudness_ = false;  // the input's tags give a loudness, so the result's is measured
    std::optional<TrackLoudness> loudness_;
    QString failure_;  // why the file could not be converted; empty while all is well
    std::optional<FileOutcome> outcome_;
    std::unique_ptr<BitRateProbe> probe_;
    std::unique_ptr<ChildProcess> child_;
    std::unique_ptr<ChildPipeline> conversion_;  // the decoder and sox
    ConversionCommands commands_;
    QFuture<void> work_;
};
