// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/DryRun.h"

#include "batch/ConversionCommands.h"
#include "batch/UnnamableInput.h"
#include "cli/ShellQuote.h"
#include "platform/ApplicationError.h"
#include "platform/PrivateTempFolder.h"
#include "tools/BitRateProbe.h"
#include "tools/Mp3Decoder.h"
#include "tools/ToolDeployment.h"

#include <QStandardPaths>
#include <QTimer>

#include <algorithm>

namespace {
const QString ProbeExtension = QStringLiteral(".txt");

// The installed sox, as a user would run it.
QString SoxProgram()
{
    // Empty when no sox is on the search path, as findExecutable returns.
    return QStandardPaths::findExecutable(QStringLiteral("sox"));
}
}  // namespace

DryRun::DryRun(const ConversionRequest& request, const StagedTools& tools, QObject* parent)
    : QObject(parent), request_(request), tools_(tools), planner_(request)
{
}

DryRun::~DryRun() = default;

void DryRun::Start()
{
    // Every vector below is indexed by entry minus one and sized before any probe can be queued.
    const int count = request_.FileCount();
    plans_.resize(count);
    filePlans_.resize(count);
    probes_.resize(count);
    ready_.assign(count, false);
    for (int index = 1; index <= count; ++index) {
        Plan& plan = plans_[index - 1];
        plan.inputPath = request_.files.at(index - 1);
        try {
            // An input that cannot be named fails through the same catch as planning errors.
            if (const QString reason = UnnamableInputReason(plan.inputPath); !reason.isEmpty())
                throw ApplicationError(reason);
            // Only the first entry of a file gets a FilePlan; a later entry of the same file keeps
            // an empty command line and is marked ready at once.
            if (planner_.EarlierEntryOfSameFile(index).isEmpty()) {
                filePlans_[index - 1] = planner_.Plan(index, plan.inputPath);
                // Entries converted at the input's own rate wait for a probe and stay not ready,
                // which holds back telling every entry after them.
                if (request_.bitrate.IsSameAsInput()) {
                    waitingForRate_.push_back(index);
                    continue;
                }
                plan.commandLine = CommandLine(filePlans_[index - 1], request_.bitrate.kbps);
                // The result's name is the input itself when it is replaced, else the planned
                // output path.
                plan.resultName = filePlans_[index - 1].replacesInput ? plan.inputPath : filePlans_[index - 1].outputPath;
            }
        } catch (const ApplicationError& error) {
            plan.failure = error.Description();
        }
        // Reached by planned, failed and repeated entries alike; only those waiting for a probe
        // skip it.
        ready_[index - 1] = true;
    }
    // Queued, so that whoever connects after Start hears every plan.
    QTimer::singleShot(0, this, [this] {
        StartMoreProbes();
        TellReadyPlans();
    });
}

void DryRun::StartMoreProbes()
{
    // At least one probe runs even when jobs is 0 or less; the loop stops after Stop, at the job
    // limit, or when the waiting entries are used up.
    while (!stopped_ && running_ < std::max(1, request_.jobs) && nextProbe_ < int(waitingForRate_.size())) {
        const int index = waitingForRate_.at(nextProbe_++);
        try {
            auto probe = std::make_unique<BitRateProbe>(tools_.Ffmpeg(), reportNames_.Next(InstanceFolder(), ProbeExtension));
            connect(probe.get(), &BitRateProbe::Finished, this, [this, index] { ProbeEnded(index); });
            probe->Start(plans_[index - 1].inputPath);
            // The probe is kept only once Start has returned; if creating or starting it throws,
            // the local pointer discards it and the entry is marked failed and ready instead.
            probes_[index - 1] = std::move(probe);
            ++running_;
        } catch (const ApplicationError& error) {
            plans_[index - 1].failure = error.Description();
            ready_[index - 1] = true;
        }
    }
}

void DryRun::ProbeEnded(int index)
{
    const ProbedBitRate probed = probes_[index - 1]->Result();
    // The probe is handed to deleteLater instead of being deleted while its Finished signal is
    // still being handled.
    probes_[index - 1].release()->deleteLater();
    --running_;
    Plan& plan = plans_[index - 1];
    const FilePlan& filePlan = filePlans_[index - 1];
    if (probed.reportLost) {
        plan.failure = QStringLiteral("its bit rate could not be read: ffmpeg could not run or write its report");
    } else {
        // The batch would fall back to a rate of its own; the plan shows that none was found.
        const QString rate = probed.found == UsableBitrate(probed.found) ? probed.found : QString();
        if (rate.isEmpty())
            plan.problem = QStringLiteral("no bit rate could be read from it; it is planned at no rate");
        plan.commandLine = CommandLine(filePlan, rate);
        plan.resultName = filePlan.replacesInput ? plan.inputPath : filePlan.outputPath;
    }
    ready_[index - 1] = true;
    // A finished probe frees a slot for the next waiting entry and may let the entries after it be
    // told.
    StartMoreProbes();
    TellReadyPlans();
}

QString DryRun::CommandLine(const FilePlan& plan, const QString& bitRate) const
{
    // sox writes the result's own name; in place it writes the free numbered name that the
    // batch keeps a result under when the original cannot be replaced, then takes the
    // original's place (its link, if it is reached through one, stays a link).
    FilePlan pasted = plan;
    // Setting the working result to the output path makes sox write straight under the final name,
    // not under a working name.
    pasted.workingResult = plan.outputPath;
    const ConversionCommands commands = FileConversionCommands(pasted, request_, bitRate, QString());
    QStringList sox = QStringList{SoxProgram()} + commands.soxArguments;
    // Without --temp, sox keeps its clipping guard's copy in the system's temporary folder.
    const qsizetype temp = sox.indexOf(QStringLiteral("--temp"));
    if (temp >= 0)
        sox.remove(temp, 2);
    QString line = ShellQuoted(sox);
    if (!commands.decoderArguments.isEmpty())
        line = ShellQuoted(QStringList{Mp3DecoderPath()} + commands.decoderArguments) + QStringLiteral(" | ") + line;
    if (plan.replacesInput)
        line += QStringLiteral(" && mv -f -- ") + ShellQuoted({plan.outputPath, plan.sourcePath});
    return line;
}

void DryRun::TellReadyPlans()
{
    // Plans are told strictly in list order: an entry that is not ready stops the loop even when
    // later ones are.
    while (nextTold_ < int(plans_.size()) && ready_[nextTold_])
        emit planned(plans_[nextTold_++]);
    // Finished is emitted only once, when no probe runs and either every plan is told or Stop was
    // called; after Stop, entries still waiting are never told.
    if (!finished_ && running_ == 0 && (stopped_ || nextTold_ == int(plans_.size()))) {
        finished_ = true;
        emit finished();
    }
}

void DryRun::Stop()
{
    // A second Stop does nothing.
    if (stopped_)
        return;
    stopped_ = true;
    for (std::unique_ptr<BitRateProbe>& probe : probes_)
        if (probe) {
            probe->End();
            probe.reset();
        }
    // The probes were deleted, so ProbeEnded will not count them down; the count is cleared by
    // hand.
    running_ = 0;
    TellReadyPlans();
}
