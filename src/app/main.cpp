// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Form1.h"
#include "app/QtDialogs.h"
#include "app/WindowBus.h"
#include "app/WindowCommandLine.h"
#include "platform/CommandLineTexts.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

namespace {
const QString Program = QStringLiteral("brevanto");

bool HasDisplay()
{
    const auto isSet = [](const char* name) { return !qEnvironmentVariableIsEmpty(name); };
    return isSet("DISPLAY") || isSet("WAYLAND_DISPLAY") || isSet("QT_QPA_PLATFORM");
}

// Answers --help and --version; false when the command line asks for neither.
bool Answered(const WindowCommandLine& commandLine)
{
    if (commandLine.WantsHelp()) {
        WriteStandardOutput(commandLine.HelpText().toLocal8Bit());
    } else if (commandLine.WantsVersion()) {
        WriteStandardOutput(VersionText(Program).toLocal8Bit());
    } else {
        return false;
    }
    return true;
}

// A wrong command line exits with 2, as GNU tools do.
constexpr int ExitUsage = 2;

int UsageError(const WindowCommandLine& commandLine)
{
    std::fputs(qPrintable(UsageErrorText(Program, commandLine.ErrorText())), stderr);
    return ExitUsage;
}
}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication::setApplicationName(QStringLiteral("Brevanto"));
    QCoreApplication::setApplicationVersion(QStringLiteral(BREVANTO_VERSION));
    // --help and --version need no display: a console application answers them. Qt's own
    // options are known only to the window's application, which reads the command line again;
    // without a display, there is none to tell them from a mistake.
    {
        const QCoreApplication console(argc, argv);
        WindowCommandLine commandLine;
        const bool parsed = commandLine.Parse(argc, argv);
        if (parsed && Answered(commandLine))
            return CheckedStandardOutput(Program, EXIT_SUCCESS);
        if (!parsed && !HasDisplay())
            return UsageError(commandLine);
        // Files named while a window is open go to that window's list.
        if (const std::optional<int> status = parsed ? HandPathsToOpenWindow(commandLine.Paths()) : std::nullopt)
            return *status;
    }

    if (!HasDisplay()) {
        std::fprintf(stderr, "brevanto: no display found; start it from a desktop session, or run it as: xvfb-run -a %s\n",
                     argv[0]);
        return EXIT_FAILURE;
    }
    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(DesktopFileName);
    WindowCommandLine commandLine;
    // What Qt left of the command line once it took its own options.
    if (!commandLine.Parse(argc, argv))
        return UsageError(commandLine);
    if (Answered(commandLine))
        return CheckedStandardOutput(Program, EXIT_SUCCESS);

    QtDialogs dialogs;
    Form1 window(dialogs, QCoreApplication::applicationDirPath());
    dialogs.SetOwner(&window);
    // Placed before start-up, so that a start-up report stands over where the window opens.
    window.FitOnScreen();
    window.Form_Load();
    window.ListCommands().ListView1_OLEDragDrop(commandLine.Paths());
    PutWindowOnBus(window);
    window.show();
    return QApplication::exec();
}
