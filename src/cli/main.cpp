// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CliCommandLine.h"
#include "cli/CliRequest.h"
#include "cli/ConsoleDialogs.h"
#include "cli/ConsoleProgress.h"
#include "cli/DryRun.h"
#include "cli/InterruptSignal.h"
#include "cli/PathList.h"
#include "cli/UndoCommands.h"
#include "batch/BatchJob.h"
#include "batch/BatchPlanner.h"
#include "batch/OutputNames.h"
#include "batch/RoomForOriginals.h"
#include "frontend/ApplicationErrorBox.h"
#include "frontend/ClosingMessage.h"
#include "tools/ToolDeployment.h"
#include "platform/ApplicationError.h"
#include "platform/CommandLineTexts.h"
#include "platform/NativeNames.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>

#include <cstdio>
#include <unistd.h>

namespace {
constexpr int ExitConverted = 0;
constexpr int ExitFailed = 1;
constexpr int ExitUsage = 2;
constexpr int ExitSignalBase = 128;
const QString Title = QStringLiteral("Brevanto");
const QString Program = QStringLiteral("brevanto-cli");

void Say(std::FILE* stream, const QString& text)
{
    std::fputs(EncodeNativeName(text).constData(), stream);
    std::fflush(stream);
}

void Complain(const QString& text)
{
    Say(stderr, Program + QStringLiteral(": ") + text + u'\n');
}

void PrintSummary(const ConsoleProgress& progress, const CliChoices& choices)
{
    if (choices.json) {
        std::fputs(progress.JsonSummary().constData(), stdout);
        std::fflush(stdout);
    } else if (!choices.quiet) {
        Say(stdout, progress.Summary());
    }
}

// The result of entry `index` when something already stands at its name; empty when the
// file is to be converted. An input is never its own existing result.
QString ExistingResult(const ConversionRequest& request, int index)
{
    const QString input = request.files.at(index - 1);
    const QString result = OutputPath(ResultFolder(input, !request.inPlace, request.FolderFor(index)), input);
    return PathIsTaken(result) && !OutputNamesTheInput(result, input) ? result : QString();
}

// With --keep-folders, the folders below the output folder that the results go to.
void MakeResultFolders(const ConversionRequest& request)
{
    for (const QString& folder : request.folders)
        QDir().mkpath(folder);
}

// The tools the batch needs, staged for the whole run; the message for the user when they
// cannot be used.
QString PrepareTools(StagedTools& tools)
{
    try {
        return tools.Stage();
    } catch (const ApplicationError& error) {
        return error.Description();
    }
}

int Interrupted(const InterruptSignal& interrupt, int finished, qsizetype fileCount)
{
    Complain(QStringLiteral("interrupted after %1 of %2 files").arg(finished).arg(fileCount));
    return ExitSignalBase + interrupt.Caught();
}

int PrintCommandLines(const ConversionRequest& request, const StagedTools& tools, const InterruptSignal& interrupt)
{
    int status = ExitConverted;
    int told = 0;
    DryRun dryRun(request, tools);
    QEventLoop loop;
    QObject::connect(&interrupt, &InterruptSignal::Interrupted, &dryRun, &DryRun::Stop);
    QObject::connect(&dryRun, &DryRun::planned, [&](const DryRun::Plan& plan) {
        ++told;
        if (!plan.failure.isEmpty()) {
            Say(stderr, OutcomeLine(QStringLiteral("Failed"), plan.inputPath, plan.failure));
            status = ExitFailed;
            return;
        }
        if (!plan.problem.isEmpty()) {
            Say(stderr, OutcomeLine(QStringLiteral("Problem"), plan.inputPath, plan.problem));
            status = ExitFailed;
        }
        if (plan.commandLine.isEmpty())
            return;
        Say(stdout, plan.commandLine + u'\n');
        Say(stdout, QStringLiteral("# then its gapless timing goes in front of it, the input's tags are copied to it "
                                   "and it is renamed to %1\n")
                        .arg(ShellQuoted({plan.resultName})));
    });
    QObject::connect(&dryRun, &DryRun::finished, &loop, &QEventLoop::quit);
    dryRun.Start();
    loop.exec();
    return interrupt.Caught() ? Interrupted(interrupt, told, request.FileCount()) : status;
}

int Convert(const ConversionRequest& request, ConsoleProgress& progress, ConsoleDialogs& dialogs,
            InterruptSignal& interrupt, const CliChoices& choices)
{
    if (interrupt.Caught())
        return Interrupted(interrupt, 0, request.FileCount());
    if (choices.keepFolders)
        MakeResultFolders(request);
    BatchJob job(request);
    QEventLoop loop;
    QObject::connect(&job, &BatchJob::stepFailed, ApplicationErrorBoxes(dialogs, ErrorLocation::PushButton2_Click));
    BatchResult result;
    QObject::connect(&interrupt, &InterruptSignal::Interrupted, &job, [&job] { job.stop(); });
    QObject::connect(&job, &BatchJob::fileFinished, [&progress](int, const QString& inputPath, const FileOutcome& outcome) {
        progress.FileFinished(inputPath, outcome);
    });
    QObject::connect(&job, &BatchJob::finished, [&](const BatchResult& ended) {
        result = ended;
        loop.quit();
    });
    progress.Begin();
    job.start();
    loop.exec();
    progress.End();
    for (const QString& line : result.ignoredRecordLines)
        Complain(IgnoredRecordLineText(line));
    if (interrupt.Caught())
        return Interrupted(interrupt, progress.FinishedCount(), request.FileCount());
    if (!result.refusal.isEmpty()) {
        Complain(result.refusal);
        return ExitUsage;
    }
    PrintSummary(progress, choices);
    const bool allConverted = progress.FailedCount() == 0 && progress.FinishedCount() == request.FileCount();
    return allConverted ? ExitConverted : ExitFailed;
}
}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("brevanto-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(BREVANTO_VERSION));

    CliCommandLine commandLine;
    // Read from the bytes: arguments() reads a name that is not UTF-8 as another file's.
    if (!commandLine.Parse(NativeArguments(argc, argv))) {
        Say(stderr, UsageErrorText(Program, commandLine.UsageError()));
        return ExitUsage;
    }
    if (commandLine.WantsHelp()) {
        Say(stdout, commandLine.HelpText());
        return ExitConverted;
    }
    if (commandLine.WantsVersion()) {
        Say(stdout, VersionText(Program));
        return ExitConverted;
    }
    const CliChoices& choices = commandLine.Choices();
    if (choices.listBatches)
        return ListBatches(BatchJournal::DefaultFolder(), stdout, stderr);
    if (choices.undo)
        return Undo(BatchJournal::DefaultFolder(), choices.undoId, stdout, stderr);

    InterruptSignal interrupt;
    ConsoleDialogs dialogs(stderr);
    const QList<FileToConvert> listed = FilesToConvert(choices.paths, choices.extension, dialogs);
    if (interrupt.Caught())
        return Interrupted(interrupt, 0, int(listed.size()));
    const ConversionRequest found = RequestOf(choices, listed);
    QList<FileToConvert> files;
    QStringList skipped, existingResults;
    for (int index = 1; index <= found.FileCount(); ++index) {
        const QString existing = choices.skipExisting ? ExistingResult(found, index) : QString();
        if (existing.isEmpty()) {
            files.append(listed.at(index - 1));
        } else {
            skipped.append(found.files.at(index - 1));
            existingResults.append(existing);
        }
    }

    ConversionRequest request = RequestOf(choices, files);
    const ConsoleProgress::Style style = choices.quiet             ? ConsoleProgress::Style::Quiet
                                         : ::isatty(STDERR_FILENO) ? ConsoleProgress::Style::Terminal
                                                                   : ConsoleProgress::Style::Lines;
    ConsoleProgress progress(style, request.FileCount(), stderr);
    for (qsizetype i = 0; i < skipped.size(); ++i)
        progress.Skip(skipped.at(i), QStringLiteral("its result %1 already exists").arg(existingResults.at(i)));
    if (files.isEmpty()) {
        if (skipped.isEmpty())
            Complain(QStringLiteral("no files to convert"));
        if (!skipped.isEmpty() || choices.json)
            PrintSummary(progress, choices);
        return ExitConverted;
    }
    // The tools are staged once for the whole run, the batch's or the dry run's.
    const auto tools = std::make_shared<StagedTools>();
    const QString toolProblem = PrepareTools(*tools);
    if (!toolProblem.isEmpty()) {
        Complain(toolProblem);
        return ExitUsage;
    }
    request.tools = tools;
    if (choices.dryRun)
        return PrintCommandLines(request, *tools, interrupt);
    // No original is replaced for good unless the user said so.
    if (request.inPlace && request.keepOriginals) {
        const QStringList obstacles = ObstaclesToKeepingOriginals(request);
        for (const QString& obstacle : obstacles)
            Complain(obstacle + QStringLiteral("; no file was changed (--no-trash replaces the originals without "
                                               "keeping them)"));
        if (!obstacles.isEmpty())
            return ExitUsage;
    }
    return Convert(request, progress, dialogs, interrupt, choices);
}
