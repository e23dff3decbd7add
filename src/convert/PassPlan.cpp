/*
 * Turns a file's bass and treble amounts into an ordered list of sox passes over four working
 * files, and builds each pass's sox arguments. PlanStage appends one stage's one or two passes and
 * chains them through the working names. PlanPasses then points the very last pass at the MP3
 * result. ResultSampleRate reads the input's format so that PassSoxArguments can resample that
 * last pass alone.
 */
#include "convert/PassPlan.h"

#include "convert/LowBitrateSampleRate.h"
#include "convert/Mp3StreamFormat.h"
#include "convert/WorkingFiles.h"
#include "platform/PrivateTempFolder.h"

namespace {
void PlanStage(QList<PlannedPass>& passes, const QString& inputPath, const QString& effect, int amount,
               const WorkingNames& names)
{
    const bool trebleStage = effect == TrebleEffect;
    // The first planned stage reads the input; a treble stage that follows a bass stage reads the
    // bass stage's result.
    QString source = passes.isEmpty() ? inputPath : names.stageResult;
    const std::array<QStringList, 2> arguments = PassArguments(effect, amount);
    bool copiesFirstPass = false;
    // When there is a first pass, it writes firstPass and the second pass reads handover, the copy
    // made from it.
    if (!arguments[0].isEmpty()) {
        passes.append({trebleStage, false, source, names.firstPass, arguments[0], PassOutput::Working});
        copiesFirstPass = true;
        source = names.handover;
    }
    passes.append({trebleStage, copiesFirstPass, source, names.stageResult, arguments[1], PassOutput::Working});
}
}  // namespace

WorkingNames NewWorkingNames(const QString& folder)
{
    WorkingNames names;
    names.firstPass = NewWorkingPath(folder, WorkingAudioExtension);
    names.handover = NewWorkingPath(folder, WorkingAudioExtension);
    names.stageResult = NewWorkingPath(folder, WorkingAudioExtension);
    names.result = NewWorkingPath(folder, QStringLiteral(".mp3"));
    return names;
}

QList<PlannedPass> PlanPasses(const QString& inputPath, int bass, int treble, const WorkingNames& names)
{
    QList<PlannedPass> passes;
    if (bass != 0)
        PlanStage(passes, inputPath, BassEffect, bass, names);
    if (treble != 0)
        PlanStage(passes, inputPath, TrebleEffect, treble, names);
    if (!passes.isEmpty()) {
        // Without this, a one-pass treble stage after a bass stage would read and write
        // stageResult at once; the final pass always writes result instead.
        passes.last().target = names.result;
        passes.last().output = PassOutput::Result;
    }
    return passes;
}

std::optional<int> ResultSampleRate(const QString& inputPath, const QString& bitRate)
{
    const std::optional<Mp3StreamFormat> format = ReadMp3StreamFormat(inputPath);
    // An input TagLib cannot read gets no resampling.
    if (!format)
        return std::nullopt;
    return LowBitrateSampleRate(bitRate.toInt(), format->sampleRate, format->channels);
}

QStringList PassSoxArguments(const PlannedPass& pass, const QString& bitRate, std::optional<int> resultSampleRate)
{
    // sox keeps its guard copy of the audio in the private folder, where its fence lets it write.
    return QStringList{QStringLiteral("--temp"), PrivateTempFolder()}
           + SoxPassArguments(pass.source, bitRate, pass.target, pass.effect, pass.output,
                              pass.output == PassOutput::Result ? resultSampleRate : std::nullopt);
}
