#include "convert/FileConversion.h"

#include "platform/ErrorReport.h"
#include "convert/BatchOutcome.h"
#include "convert/GetBitrate.h"
#include "convert/OutputNames.h"
#include "convert/PassPlan.h"
#include "convert/ResultPromotion.h"
#include "convert/ToolDeployment.h"
#include "convert/WorkingFiles.h"
#include "platform/PathUtils.h"
#include "platform/PrivateTempFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QTimer>

namespace {
// The numbered line of the stage a pass belongs to, which reports its failures.
int StageLine(const PlannedPass& pass)
{
    return pass.trebleStage ? 128 : 126;
}

const QString ProbeExtension = QStringLiteral(".txt");
}  // namespace

FileConversion::FileConversion(const Batch& batch, int listIndex, QObject* parent)
    : QObject(parent), batch_(batch), listIndex_(listIndex)
{
}

FileConversion::~FileConversion()
{
    delete child_;
    RemoveWorkingFiles();
}

void FileConversion::Start(BatchControls& controls)
{
    if (!batch_.procedure.Line(112, [&] { inputPath_ = controls.FileText(listIndex_); })) {
        EmitFinishedLater();
        return;
    }
    ReadChoicesAndNames(controls);
    if (bitRate_.isEmpty())
        StartProbe();
    else
        StartNextPass();
}

void FileConversion::ReadChoicesAndNames(BatchControls& controls)
{
    NumberedProcedure& procedure = batch_.procedure;
    procedure.Line(118, [&] {
        resultFolder_ = ResultFolder(inputPath_, controls.SaveToFolderSelected(), controls.OutputFolderText());
        outputPath_ = OutputPath(resultFolder_, inputPath_);
    });
    procedure.Line(120, [&] {
        // A "kbps" entry gives its number at once; the input's own rate needs a probe.
        if (controls.BitrateIndex() > 0)
            bitRate_ = GetBitrateCombo(controls.BitrateText(), inputPath_, batch_.progress, batch_.dialogs);
    });
    procedure.Line(122, [&] {
        // The result takes the input's own name at the end; until then it needs a name of its own.
        if (OutputNamesTheInput(outputPath_, inputPath_)) {
            replacesInput_ = true;
            outputPath_ = FreeNumberedOutputPath(resultFolder_, inputPath_);
        }
    });
    procedure.Line(124, [&] {
        const QString folder = FolderOfPath(outputPath_);
        if (!batch_.tidiedFolders.contains(folder)) {
            RemoveAbandonedWorkingFiles(folder);
            batch_.tidiedFolders.insert(folder);
        }
        working_ = NewWorkingNames(folder);
    });
    const int bass = controls.BassAmount();
    const int treble = controls.TrebleAmount();
    procedure.Line(126, [&] { passes_ = PlanPasses(inputPath_, bass, treble, working_); });
}

void FileConversion::StartProbe()
{
    bool running = false;
    batch_.procedure.Line(120, [&] {
        probeOutput_ = NewWorkingPath(InstanceFolder(), ProbeExtension);
        child_ = new ChildProcess(this);
        connect(child_, &ChildProcess::Finished, this, &FileConversion::ProbeEnded);
        running = child_->Start(ProbeCommand(inputPath_, probeOutput_)) == 0;
    });
    if (!running)
        ProbeEnded();
}

void FileConversion::ProbeEnded()
{
    if (ended_)
        return;
    batch_.procedure.Line(120, [&] {
        bitRate_ = UsableBitrate(BitrateInProbeFile(probeOutput_));
        QFile::remove(probeOutput_);
    });
    if (bitRate_.isEmpty())
        bitRate_ = UsableBitrate(bitRate_);
    StartNextPass();
}

void FileConversion::StartNextPass()
{
    if (ended_)
        return;
    // The result's sample rate is known once the bit rate is.
    if (nextPass_ == 0)
        sampleRate_ = ResultSampleRate(inputPath_, bitRate_);
    if (!failure_.isEmpty() || nextPass_ >= passes_.size()) {
        Finish();
        return;
    }
    const PlannedPass& pass = passes_.at(nextPass_);
    const bool ready = batch_.procedure.Line(StageLine(pass), [&] {
        if (pass.copiesFirstPass)
            FsoCopyFile(working_.firstPass, working_.handover);
    });
    if (!ready) {
        Finish();
        return;
    }
    // The previous pass's child may be the one whose end called this.
    if (child_)
        child_->deleteLater();
    child_ = new ChildProcess(this);
    connect(child_, &ChildProcess::Finished, this, &FileConversion::PassEnded);
    const ChildCommand sox{StagedSoxPath(), PassSoxArguments(pass, bitRate_, sampleRate_), {}};
    if (child_->Start(sox) != 0) {
        failure_ = QStringLiteral("sox could not be started");
        Finish();
    }
}

void FileConversion::PassEnded()
{
    if (ended_)
        return;
    const PlannedPass& pass = passes_.at(nextPass_);
    const int status = child_->Result();
    const QByteArray errors = child_->ErrorOutput();
    if (status != 0 || !SoxFailLine(errors).isEmpty())
        failure_ = ShortReason(errors, status);
    else if (QFileInfo(pass.target).size() <= 0)
        failure_ = QStringLiteral("sox wrote no audio");
    if (!failure_.isEmpty())
        failure_ = ReasonOrFullDisk(failure_, pass.target);
    ++nextPass_;
    StartNextPass();
}

void FileConversion::Finish()
{
    QStringList problems;
    batch_.procedure.Line(130, [&] {
        if (failure_.isEmpty() && passes_.isEmpty())
            failure_ = QStringLiteral("the bass and treble changes were both set to 0");
        if (failure_.isEmpty())
            failure_ = PromoteResult({inputPath_, working_.result, outputPath_, replacesInput_}, problems);
        for (const QString& problem : problems)
            batch_.outcome.AddWarning(listIndex_, inputPath_, problem);
        if (failure_.isEmpty())
            batch_.outcome.AddConverted(listIndex_);
        else
            batch_.outcome.AddFailure(listIndex_, inputPath_, failure_);
    });
    batch_.procedure.Line(132, [&] { RemoveWorkingFiles(); });
    batch_.progress.FileFinished(listIndex_, inputPath_, failure_, problems.join(QStringLiteral("; ")));
    EmitFinishedLater();
}

void FileConversion::End()
{
    if (ended_)
        return;
    ended_ = true;
    if (child_) {
        child_->End();
        child_->WaitForEnd();
    }
    RemoveWorkingFiles();
    EmitFinishedLater();
}

void FileConversion::RemoveWorkingFiles()
{
    for (const QString& path : {working_.firstPass, working_.handover, working_.stageResult, working_.result, probeOutput_})
        if (!path.isEmpty())
            QFile::remove(path);
}

void FileConversion::EmitFinishedLater()
{
    // The batch starts the next file from this signal; queued, so that files that end at once
    // do not nest one start inside another.
    QTimer::singleShot(0, this, &FileConversion::Finished);
}
