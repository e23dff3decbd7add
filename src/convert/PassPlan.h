#pragma once

#include "convert/SoxCommandLine.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The four working files of one file: the first pass of a stage writes `firstPass`, which is
// handed to the second pass as a copy, `handover`; a stage leaves its result in `stageResult`,
// where a second stage finds it; the last pass writes the MP3 `result`.
struct WorkingNames {
    QString firstPass;
    QString handover;
    QString stageResult;
    QString result;
};

// Four new working names in `folder`, in the order the batch takes them.
WorkingNames NewWorkingNames(const QString& folder);

// One sox run of a file.
struct PlannedPass {
    bool trebleStage = false;
    bool copiesFirstPass = false;  // `handover` is made from `firstPass` before the run
    QString source;
    QString target;
    QStringList effect;
    PassOutput output = PassOutput::Working;
};

// The passes of the bass stage, then of the treble stage (a stage whose amount is 0 has none),
// in the order they run. Only the last pass writes MP3; the ones before it hand each other
// lossless audio.
QList<PlannedPass> PlanPasses(const QString& inputPath, int bass, int treble, const WorkingNames& names);

// The rate the result of `inputPath` at `bitRate` kbps is resampled to, when that bit rate
// cannot be written at the input's own rate. Resampling comes last of all, so that every
// effect still works on the full band.
std::optional<int> ResultSampleRate(const QString& inputPath, const QString& bitRate);

// The sox arguments of `pass`; only the result is resampled, to `resultSampleRate`.
QStringList PassSoxArguments(const PlannedPass& pass, const QString& bitRate, std::optional<int> resultSampleRate);
