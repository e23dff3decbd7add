// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CliCommandLine.h"
#include "cli/CliRequest.h"
#include "cli/ConsoleDialogs.h"
#include "cli/ConsoleProgress.h"
#include "cli/ConsoleText.h"
#include "cli/DryRun.h"
#include "cli/InterruptSignal.h"
#include "cli/PathList.h"
#include "cli/ResultRecord.h"
#include "cli/ShellQuote.h"
#include "cli/UndoCommands.h"
#include "batch/BatchJob.h"
#include "batch/BatchPlanner.h"
#include "batch/OutputNames.h"
#include "batch/RoomForOriginals.h"
#include "frontend/ApplicationErrorBox.h"
#include "frontend/ClosingMessage.h"
#include "tools/BundledPrograms.h"
#include "tools/ToolDeployment.h"
#include "platform/ApplicationError.h"
#include "platform/CommandLineTexts.h"
#include "platform/ContentHash.h"
#include "platform/NativeNames.h"
#include "platform/PathUtils.h"
#include "platform/PrivateTempFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QtConcurrent/QtConcurrentMap>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr int ExitConverted = 0;
constexpr int ExitFailed = 1;
constexpr int ExitUsage = 2;
constexpr int ExitSignalBase = 128;

void PrintSummary(const ConsoleProgress& progress, const CliChoices& choices)
{
    if (choices.json)
        WriteStandardOutput(progress.JsonSummary());
    else if (!choices.quiet)
        Say(stdout, progress.Summary());
}

// Whether two folders are one, as the file system decides.
bool IsSameFolder(const QString& folder, const QString& other)
{
    struct stat first {}, second {};
    return stat(EncodeNativeName(folder).constData(), &first) == 0 &&
           stat(EncodeNativeName(other).constData(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

// Why the output folder may not take the results of `request`: it is the folder of one of its
// inputs, or holds another name of one (a hard link, a name in other letter case where names
// ignore it) at that input's result's name, so that its result would replace it. Replacing
// originals is --in-place's work alone. Empty when it may.
QString OwnFolderRefusal(const ConversionRequest& request)
{
    if (request.inPlace)
        return {};
    const QString instead = QStringLiteral("; give another folder, or --in-place to replace the originals");
    for (int index = 1; index <= request.FileCount(); ++index) {
        const QString input = request.files.at(index - 1);
        const QString folder = request.FolderFor(index);
        if (IsSameFolder(FolderOfPath(input), folder))
            return QStringLiteral("the output folder \"%1\" holds the input \"%2\", which its result would replace")
                       .arg(folder, input) + instead;
        const QString output = OutputPath(ResultFolder(input, true, folder), input);
        if (OutputNamesTheInput(output, input))
            return QStringLiteral("\"%1\" in the output folder is another name of the input \"%2\", which its result "
                                  "would replace").arg(output, input) + instead;
    }
    return {};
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

// Sound needs libraries that brevanto-cli keeps free of: the preview is a program of its own,
// which takes over this process with the same command line.
int RunPreviewProgram(char* argv[])
{
    const QString program = BundledProgramPath(QStringLiteral("brevanto-preview"));
    if (program.isEmpty()) {
        Complain(QStringLiteral("the preview program brevanto-preview is not installed"));
        return ExitFailed;
    }
    execv(EncodeNativeName(program).constData(), argv);
    Complain(QStringLiteral("brevanto-preview could not be started: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    return ExitFailed;
}

// Whatever way the run ends, this run's own folder in the temporary folder goes with it.
struct InstanceFolderRemoval {
    InstanceFolderRemoval() = default;
    InstanceFolderRemoval(const InstanceFolderRemoval&) = delete;
    InstanceFolderRemoval& operator=(const InstanceFolderRemoval&) = delete;
    ~InstanceFolderRemoval() { RemoveInstanceFolder(); }
};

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
        Say(stdout, QStringLiteral("# the result is %1; the program also puts its gapless timing in front of its "
                                   "audio and copies the input's tags to it\n")
                        .arg(ShellQuotedWord(plan.resultName)));
    });
    QObject::connect(&dryRun, &DryRun::finished, &loop, &QEventLoop::quit);
    dryRun.Start();
    loop.exec();
    return interrupt.Caught() ? Interrupted(interrupt, told, request.FileCount()) : status;
}

// `fileFinished` hears of every file the batch is done with.
int Convert(const ConversionRequest& request, ConsoleProgress& progress, ConsoleDialogs& dialogs,
            InterruptSignal& interrupt, const CliChoices& choices,
            const std::function<void(int index, const FileOutcome& outcome)>& fileFinished)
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
    QObject::connect(&job, &BatchJob::fileFinished, [&](int index, const QString& inputPath, const FileOutcome& outcome) {
        progress.FileFinished(index, inputPath, outcome);
        fileFinished(index, outcome);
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
    const bool allConverted = progress.Outcome().FailedCount() == 0 && progress.FinishedCount() == request.FileCount();
    return allConverted ? ExitConverted : ExitFailed;
}

// Progress on a terminal that understands it; plain lines anywhere else.
ConsoleProgress::Style ProgressStyle(const CliChoices& choices)
{
    if (choices.quiet)
        return ConsoleProgress::Style::Quiet;
    const QByteArray terminal = qgetenv("TERM");
    const bool capable = ::isatty(STDERR_FILENO) && !terminal.isEmpty() && terminal != "dumb";
    return capable ? ConsoleProgress::Style::Terminal : ConsoleProgress::Style::Lines;
}

int Run(int argc, char* argv[])
{
    CliCommandLine commandLine;
    // Read from the bytes: arguments() reads a name that is not UTF-8 as another file's.
    if (!commandLine.Parse(NativeArguments(argc, argv))) {
        if (commandLine.WantsUsage())
            Say(stderr, CliCommandLine::UsageLine() +
                            QStringLiteral("Try '%1 --help' for more information.\n").arg(Program));
        else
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

    if (choices.preview)
        return RunPreviewProgram(argv);

    InterruptSignal interrupt;
    const InstanceFolderRemoval removal;
    ConsoleDialogs dialogs(stderr);
    const FolderScan scan = FilesToConvert(choices.paths, choices.extension, choices.all, dialogs);
    QCoreApplication::processEvents();
    if (interrupt.Caught())
        return Interrupted(interrupt, 0, int(scan.files.size()));
    const ConversionRequest found = RequestOf(choices, scan.files);
    if (const QString refusal = OwnFolderRefusal(found); !refusal.isEmpty()) {
        Say(stderr, UsageErrorText(Program, refusal));
        return ExitUsage;
    }

    // A file's earlier result in its result folder is known by what the file and the result
    // hold, as the record of results tells, never by its name.
    const ConversionChoices conversionChoices{choices.bass, choices.treble, choices.bitrate.Text()};
    ResultRecord record;
    QList<FileToConvert> files;
    QStringList skipped, existingResults, earlierResults;
    QList<QByteArray> contents;
    // The inputs are read a handful at a time on every core, and Ctrl-C is heard between.
    constexpr int HashedAtOnce = 32;
    for (int first = 1; first <= found.FileCount(); first += HashedAtOnce) {
        const QStringList inputs = found.files.mid(first - 1, HashedAtOnce);
        const QList<QByteArray> hashes =
            choices.inPlace ? QList<QByteArray>(inputs.size())
                            : QtConcurrent::blockingMapped(inputs, [](const QString& input) {
                                  return ContentHashOf(input).value_or(QByteArray());
                              });
        for (qsizetype i = 0; i < inputs.size(); ++i) {
            const int index = first + int(i);
            const QByteArray& content = hashes.at(i);
            const QString earlier =
                content.isEmpty() ? QString() : record.EarlierResult(content, conversionChoices, found.FolderFor(index));
            if (choices.skipExisting && !earlier.isEmpty()) {
                skipped.append(inputs.at(i));
                existingResults.append(earlier);
            } else {
                files.append(scan.files.at(index - 1));
                earlierResults.append(earlier);
                contents.append(content);
            }
        }
        QCoreApplication::processEvents();
        if (interrupt.Caught())
            return Interrupted(interrupt, 0, found.FileCount());
    }

    ConversionRequest request = RequestOf(choices, files);
    request.earlierResults = earlierResults;
    // --skip-existing leaves every file in the output folder as it is: a result whose name is
    // taken by a file that is not its own earlier result takes a numbered name.
    request.keepOlderFiles = choices.skipExisting;
    ConsoleProgress progress(ProgressStyle(choices), request.FileCount(), stderr);
    progress.SetHiddenFiles(scan.hiddenFiles);
    for (qsizetype i = 0; i < skipped.size(); ++i)
        progress.Skip(skipped.at(i), QStringLiteral("its result %1 already exists").arg(existingResults.at(i)),
                      existingResults.at(i));
    if (files.isEmpty()) {
        if (skipped.isEmpty())
            Complain(scan.hiddenFiles > 0 ? QStringLiteral("no files to convert; ") + HiddenFilesNote(scan.hiddenFiles)
                                          : QStringLiteral("no files to convert"));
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
    if (choices.dryRun) {
        if (scan.hiddenFiles > 0)
            Complain(HiddenFilesNote(scan.hiddenFiles));
        return PrintCommandLines(request, *tools, interrupt);
    }
    // No original is replaced for good unless the user said so.
    if (request.inPlace && request.keepOriginals) {
        const QStringList obstacles = ObstaclesToKeepingOriginals(request);
        for (const QString& obstacle : obstacles)
            Complain(obstacle + QStringLiteral("; no file was changed (--no-trash replaces the originals without "
                                               "keeping them)"));
        if (!obstacles.isEmpty())
            return ExitUsage;
    }
    // Each result is recorded as it is saved, so that reading what it holds overlaps the batch.
    const auto recordResult = [&](int index, const FileOutcome& outcome) {
        if (choices.inPlace || outcome.resultPath.isEmpty() || outcome.kind == FileOutcome::Kind::Failed
            || outcome.kind == FileOutcome::Kind::Skipped)
            return;
        const QByteArray& content = contents.at(index - 1);
        record.Add(content.isEmpty() ? ContentHashOf(request.files.at(index - 1)).value_or(QByteArray()) : content,
                   conversionChoices, outcome.resultPath);
    };
    const int status = Convert(request, progress, dialogs, interrupt, choices, recordResult);
    if (!choices.inPlace)
        if (const QString error = record.Save(); !error.isEmpty())
            Complain(QStringLiteral("the record of results in %1 could not be written: %2; a run again will not know "
                                    "these results")
                         .arg(BatchJournal::DefaultFolder(), error));
    return status;
}
}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("brevanto-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(BREVANTO_VERSION));
    // Whatever was written to standard output must have arrived: a full disk or a closed pipe
    // is an error, as it is for GNU tools.
    return CheckedStandardOutput(Program, Run(argc, argv));
}
