// SPDX-License-Identifier: GPL-3.0-or-later
// brevanto-preview: brevanto-cli --preview, which brevanto-cli hands its command line to.
#include "cli/CliCommandLine.h"
#include "cli/ConsoleText.h"
#include "cli/InterruptSignal.h"
#include "cli/PreviewCommand.h"
#include "platform/CommandLineTexts.h"
#include "platform/NativeNames.h"
#include "platform/PrivateTempFolder.h"

#include <QCoreApplication>

namespace {
constexpr int ExitUsage = 2;

int Run(int argc, char* argv[])
{
    CliCommandLine commandLine;
    // A failed parse, or a command line without --preview, exits with the usage status and plays
    // nothing.
    if (!commandLine.Parse(NativeArguments(argc, argv)) || !commandLine.Choices().preview) {
        Complain(QStringLiteral("this program plays what brevanto-cli --preview asks for; run that"));
        return ExitUsage;
    }
    // Made before PlayPreview so that an interrupt during playback can quit its loop.
    const InterruptSignal interrupt;
    const int status = PlayPreview(
        commandLine.Choices(), interrupt, [](const QString& text) { Say(stdout, text); }, Complain);
    // Runs after playing, whatever status PlayPreview returned, but before that status goes
    // through the standard-output check.
    RemoveInstanceFolder();
    return status;
}
}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(Program);
    return CheckedStandardOutput(Program, Run(argc, argv));
}
