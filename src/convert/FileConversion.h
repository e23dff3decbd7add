// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Dialogs.h"
#include "convert/BatchInterfaces.h"
#include "convert/BatchJournal.h"
#include "convert/ChildProcess.h"
#include "convert/TrackLoudness.h"
#include "platform/FileIdentity.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

class BatchFiles;
class BatchJournal;
class BatchOutcome;
class NumberedProcedure;

// One listed file's way through a batch: its names, its bit rate (probed when the input's own
// rate is asked for), the one sox child that applies the bass and then the treble change and
// writes the result's working file, a second sox child that decodes the result for its
// loudness when the input's tags give one, and the checked result taking its name. Children end as
// events, so several files can be converted at once on the one thread.
class FileConversion : public QObject {
    Q_OBJECT

public:
    // What every file of a batch shares: where failures are reported and recorded, and the
    // folders already cleared of abandoned working files.
    struct Batch {
        NumberedProcedure& procedure;
        BatchOutcome& outcome;
        BatchProgress& progress;
        Dialogs& dialogs;
        QSet<QString>& tidiedFolders;
        BatchFiles& files;
        BatchJournal& journal;
    };

    FileConversion(const Batch& batch, int listIndex, QObject* parent = nullptr);
    ~FileConversion() override;

    // Reads entry `listIndex` and the window's choices, works out the names and starts the first
    // child. Finished follows, also when nothing could be started.
    void Start(BatchControls& controls);
    // Ends the running child and removes the working files; the input stays untouched and
    // nothing is recorded for the file. Finished follows.
    void End();
    const QString& InputPath() const { return inputPath_; }
    // The file that was read: the list entry's file, or the file its link leads to when the
    // result replaces it.
    const QString& SourcePath() const { return sourcePath_; }

signals:
    void Finished();

private:
    void ReadChoicesAndNames(BatchControls& controls);
    void ChooseResultName(bool besideOriginal);
    void StartProbe();
    void ProbeEnded();
    void StartSox();
    void SoxEnded();
    QString AddGaplessInfo();
    void StartLoudnessMeasure();
    void LoudnessDecodeEnded();
    void Finish();
    void Skip(const QString& reason);
    void RemoveWorkingFiles();
    void EmitFinishedLater();

    Batch batch_;
    int listIndex_;
    bool ended_ = false;
    QString inputPath_;
    QString sourcePath_;
    std::optional<FileIdentity> readVersion_;  // the input as it was when its conversion started
    QString resultFolder_;
    QString outputPath_;
    QString bitRate_;
    ConversionChoices choices_;
    bool replacesInput_ = false;
    QString workingResult_;
    QString guardFolder_;  // where sox keeps its clipping guard's copy of the audio
    QString probeOutput_;
    QString decodedAudio_;  // the result decoded for its loudness, where the input's tags give one
    std::optional<TrackLoudness> loudness_;
    QString failure_;  // why the file could not be converted; empty while all is well
    QStringList problems_;  // what went wrong around the result, known before it is saved
    ChildProcess* child_ = nullptr;
};
