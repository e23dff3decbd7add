// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/ChildProcess.h"

#include "tools/SoxModules.h"

#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <utility>

namespace {
// A start reports whether the program could be run within moments; a child that is ended
// goes as fast. Neither wait may hold the window up for long should the system stall.
constexpr int StartWait = 10000;  // ms
constexpr int KilledWait = 5000;  // ms
// What a pipe from one child to the next holds: the most an unprivileged program may ask for.
constexpr int PipeSize = 1 << 20;  // bytes

// What a child that reads the user's files may know of the session: the search path and the
// language, no bus, display or agent it could reach others through. Its home and temporary
// folder are its own folder (none when it writes nothing), never the user's.
QProcessEnvironment ChildEnvironment(const QStringList& writableFolders)
{
    const QProcessEnvironment session = QProcessEnvironment::systemEnvironment();
    QProcessEnvironment child;
    for (const QString& name : session.keys()) {
        if (name == QStringLiteral("PATH") || name == QStringLiteral("LANG") || name == QStringLiteral("LANGUAGE")
            || name.startsWith(QStringLiteral("LC_")))
            child.insert(name, session.value(name));
    }
    if (!writableFolders.isEmpty()) {
        child.insert(QStringLiteral("HOME"), writableFolders.first());
        child.insert(QStringLiteral("TMPDIR"), writableFolders.first());
    }
    return child;
}

// The file `program` runs, as the search path finds it, its links followed; empty when none.
QString ProgramFile(const QString& program)
{
    return QFileInfo(program.contains(u'/') ? program : QStandardPaths::findExecutable(program)).canonicalFilePath();
}

int StartFailureResult(const QString& program)
{
    return StartFailureBase + (ProgramFile(program).isEmpty() ? ENOENT : EACCES);
}
}  // namespace

PreparedChild::PreparedChild(ChildCommand command)
    : command_(std::move(command)), environment_(ChildEnvironment(command_.writableFolders))
{
    const QString programFile = ProgramFile(command_.program);
    fence_ = std::make_shared<const ChildFence>(command_.inputs + QStringList{programFile}, command_.writableFolders,
                                                command_.largestFile,
                                                command_.onlyMp3 ? SoxModuleLimit() : nullptr);
}

ChildProcess::ChildProcess(QObject* parent) : QObject(parent)
{
    connect(&process_, &QProcess::finished, this, &ChildProcess::Finished);
    connect(&process_, &QProcess::readyReadStandardOutput, this, &ChildProcess::OutputReady);
}

ChildProcess::~ChildProcess()
{
    // Nobody hears of an end that the going of its owner brings about.
    process_.disconnect(this);
    if (IsRunning()) {
        process_.kill();
        process_.waitForFinished(KilledWait);
    }
}

int ChildProcess::Start(const ChildCommand& command)
{
    return Start(PreparedChild(command));
}

int ChildProcess::Start(const PreparedChild& child)
{
    const ChildCommand& command = child.command_;
    process_.setProgram(command.program);
    process_.setArguments(command.arguments);
    process_.setProcessEnvironment(child.environment_);
    if (!inputPiped_)
        process_.setStandardInputFile(QProcess::nullDevice());
    if (!outputPiped_ && !outputKept_)
        process_.setStandardOutputFile(QProcess::nullDevice());
    if (!command.errorFile.isEmpty())
        process_.setStandardErrorFile(command.errorFile);
    // A child must not go on writing beside the user's files once the program is gone. Nor does
    // a Ctrl-C meant for the program's process group reach it: the program ends its children
    // itself, so that a file cut short counts as stopped, not as failed. What it may do is
    // fenced in before it runs, since a crafted file could take it over.
    const ChildFence& fence = *child.fence_;
    if (fence.Error() != 0)
        return StartFailureBase + fence.Error();
    const pid_t parent = getpid();
    const bool piped = outputPiped_;
    process_.setChildProcessModifier([parent, &fence, piped] {
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // A pipe that holds a short song whole spares the two children a switch every 64 KiB;
        // where the system allows less, the pipe stays as it is.
        if (piped)
            fcntl(STDOUT_FILENO, F_SETPIPE_SZ, PipeSize);
        if (getppid() != parent || !fence.ApplyInChild())
            _exit(127);
    });
    process_.start();
    // The child has its own copy of the fence by now.
    process_.setChildProcessModifier({});
    if (process_.waitForStarted(StartWait))
        return 0;
    if (IsRunning()) {
        process_.kill();
        process_.waitForFinished(KilledWait);
        return StartFailureBase + ETIMEDOUT;
    }
    return StartFailureResult(command.program);
}

void ChildProcess::PipeOutputTo(ChildProcess& reader)
{
    process_.setStandardOutputProcess(&reader.process_);
    outputPiped_ = true;
    reader.inputPiped_ = true;
}

void ChildProcess::KeepOutput()
{
    outputKept_ = true;
}

QByteArray ChildProcess::Output()
{
    return process_.readAllStandardOutput();
}

bool ChildProcess::IsRunning() const
{
    return process_.state() != QProcess::NotRunning;
}

void ChildProcess::End()
{
    if (IsRunning())
        process_.kill();
}

void ChildProcess::WaitForEnd(int milliseconds)
{
    if (IsRunning())
        process_.waitForFinished(milliseconds);
}

int ChildProcess::Result() const
{
    return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
}

QByteArray ChildProcess::ErrorOutput()
{
    return process_.readAllStandardError();
}
