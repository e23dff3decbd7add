// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "batch/BatchPlanner.h"
#include "batch/ConversionRequest.h"
#include "batch/WorkingFiles.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class BitRateProbe;
class StagedTools;

// What a batch of `request` does with each file, planned as the batch plans its files: a
// command line that stands on its own (no working name, no folder of the program's) and, pasted
// into a POSIX shell, makes the result's audio under the result's final name (for an MP3, the
// decoder piped into sox; in place, then the move of its output over the original); and that
// final name. Each input's bit rate is probed, when it is asked for, by the batch's own probe,
// as many at once as the request converts; nothing else is run and nothing is written. Each
// file is told in the order of the list as soon as it and those before it are planned.
class DryRun : public QObject {
    Q_OBJECT

public:
    // One file's plan; an entry that is the same file as an earlier one has none (the batch
    // converts it once).
    struct Plan {
        QString inputPath;
        // The commands that convert it as one line a shell runs (for an MP3, the decoder piped
        // into sox); empty when it may not be converted or is the same as an earlier entry.
        QString commandLine;
        QString resultName;
        QString failure;      // why it may not be converted
        QString problem;      // what is not as the batch would have it
    };

    DryRun(const ConversionRequest& request, const StagedTools& tools, QObject* parent = nullptr);
    ~DryRun() override;

    // Plans every file; `planned` follows for each in the order of the list, then `finished`.
    void Start();
    // Ends the probes under way; `finished` follows.
    void Stop();

signals:
    void planned(const DryRun::Plan& plan);
    void finished();

private:
    void StartMoreProbes();
    void ProbeEnded(int index);
    void TellReadyPlans();
    // The line that converts `plan`'s file at `bitRate` (none: sox's own rate).
    QString CommandLine(const FilePlan& plan, const QString& bitRate) const;

    const ConversionRequest& request_;
    const StagedTools& tools_;
    BatchPlanner planner_;
    std::vector<Plan> plans_;
    std::vector<FilePlan> filePlans_;
    std::vector<int> waitingForRate_;  // entries whose bit rate is still to be probed
    std::vector<std::unique_ptr<BitRateProbe>> probes_;  // by entry, while it runs
    std::vector<bool> ready_;
    WorkingNames reportNames_;
    int running_ = 0;
    int nextProbe_ = 0;
    int nextTold_ = 0;
    bool stopped_ = false;
    bool finished_ = false;
};
