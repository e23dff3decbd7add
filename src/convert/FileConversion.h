#pragma once

#include "platform/Dialogs.h"
#include "convert/BatchInterfaces.h"
#include "convert/ChildProcess.h"
#include "convert/PassPlan.h"
#include "convert/SoxCommandLine.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

class BatchOutcome;
class NumberedProcedure;

// One listed file's way through a batch: its names, its bit rate (probed when the input's own
// rate is asked for), the passes of the bass stage and then of the treble stage, each a sox
// child of its own, and the checked result taking its name. Children end as events, so several
// files can be converted at once on the one thread.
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

signals:
    void Finished();

private:
    void ReadChoicesAndNames(BatchControls& controls);
    void StartProbe();
    void ProbeEnded();
    void StartNextPass();
    void PassEnded();
    void Finish();
    void RemoveWorkingFiles();
    void EmitFinishedLater();

    Batch batch_;
    int listIndex_;
    bool ended_ = false;
    QString inputPath_;
    QString resultFolder_;
    QString outputPath_;
    QString bitRate_;
    std::optional<int> sampleRate_;
    bool replacesInput_ = false;
    WorkingNames working_;
    QString probeOutput_;
    QList<PlannedPass> passes_;
    int nextPass_ = 0;
    QString failure_;  // why the file could not be converted; empty while all is well
    ChildProcess* child_ = nullptr;
};
