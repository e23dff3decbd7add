#include "convert/Shell32.h"

#include "platform/ApplicationError.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace {
constexpr int PollInterval = 100;  // ms
constexpr int CaptionCycle = 50;
constexpr int CyclesPerStep = 150;
const QString WaitPrefix = QStringLiteral("Please wait.. ");
const QString DefaultCaption = QStringLiteral("Progress Bar");

QPointer<QProcess> runningChild;

// Marks the child that EndRunningChild ends, for the length of one wait.
class RunningChildScope {
public:
    explicit RunningChildScope(QProcess& process) : previous_(runningChild) { runningChild = &process; }
    ~RunningChildScope() { runningChild = previous_; }
    RunningChildScope(const RunningChildScope&) = delete;
    RunningChildScope& operator=(const RunningChildScope&) = delete;

private:
    QPointer<QProcess> previous_;
};

bool Start(QProcess& process, const ChildCommand& command, bool keepErrorStream)
{
    process.setProgram(command.program);
    process.setArguments(command.arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    // A child must not go on writing beside the user's files once the program is gone.
    const pid_t parent = getpid();
    process.setChildProcessModifier([parent] {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(127);
    });
    if (!command.errorFile.isEmpty())
        process.setStandardErrorFile(command.errorFile);
    else if (!keepErrorStream)
        process.setStandardErrorFile(QProcess::nullDevice());
    process.start();
    return process.waitForStarted(-1);
}

int StartFailureResult(const QString& program)
{
    const QString found = program.contains(u'/') ? (QFileInfo::exists(program) ? program : QString())
                                                  : QStandardPaths::findExecutable(program);
    return StartFailureBase + (found.isEmpty() ? ENOENT : EACCES);
}

int ExitResult(const QProcess& process)
{
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// One poll cycle: waits up to the poll interval, or less when the child ends first, while the
// window handles its events. True while the child still runs.
bool WaitOneCycle(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return false;
    const QDeadlineTimer deadline(PollInterval, Qt::PreciseTimer);
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(PollInterval, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
    // While the application quits, every event loop returns at once; wait without one then.
    if (process.state() != QProcess::NotRunning && !deadline.hasExpired())
        process.waitForFinished(int(deadline.remainingTime()) + 1);
    return process.state() != QProcess::NotRunning;
}

double RoundHalfToEven(double value)
{
    return std::nearbyint(value);
}
}  // namespace

int RunAndWait(const ChildCommand& command, BatchProgress& mainBar)
{
    QProcess process;
    if (!Start(process, command, false))
        return StartFailureResult(command.program);
    const RunningChildScope scope(process);
    int counter = 0;
    bool running = true;
    while (running) {
        ++counter;
        mainBar.SetProgressCaption(WaitPrefix + QString::number(counter));
        running = WaitOneCycle(process);
    }
    mainBar.SetProgressCaption(DefaultCaption);
    return ExitResult(process);
}

int RunAndWaitWithProgress(const ChildCommand& command, BatchProgress* bar, const QString& label, int startValue,
                           int fileCount, QByteArray* errorOutput)
{
    QProcess process;
    if (!Start(process, command, errorOutput != nullptr))
        return StartFailureResult(command.program);
    const RunningChildScope scope(process);
    int counter = 0;
    bool running = true;
    while (running) {
        running = WaitOneCycle(process);
        if (!bar || ++counter < CaptionCycle)
            continue;
        const int shown = counter - CaptionCycle;
        bar->SetProgressCaption(label + (label.isEmpty() ? QString() : QStringLiteral(", ")) + WaitPrefix
                                + QString::number(shown));
        QCoreApplication::processEvents();
        if (shown % CyclesPerStep == 0) {
            bar->SetProgressValue(ProgressValueAtCycle(counter, startValue, fileCount));
            QCoreApplication::processEvents();
        }
    }
    if (bar)
        bar->SetProgressCaption(label.isEmpty() ? DefaultCaption : label);
    if (errorOutput)
        *errorOutput = process.readAllStandardError();
    return ExitResult(process);
}

double ProgressValueAtCycle(int counter, int startValue, int fileCount)
{
    if (fileCount == 0)
        throw ApplicationError(QStringLiteral("Division by zero"));
    const double share = 100.0 / fileCount;
    const double step = RoundHalfToEven(share / 10);
    const double cap = RoundHalfToEven(startValue + share - step);
    const double value = startValue + step * (counter - CaptionCycle) / CyclesPerStep;
    return value < cap ? value : cap;
}

void EndRunningChild()
{
    if (runningChild)
        runningChild->kill();
}
