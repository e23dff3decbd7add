// SPDX-License-Identifier: GPL-3.0-or-later
#include "BatchFixture.h"
#include "FolderTree.h"
#include "TestEnvironment.h"
#include "tools/ChildPipeline.h"
#include "tools/ChildProcess.h"

#include <QSignalSpy>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace {
// A shell child that may write beneath `writableFolders` only, and read `inputs` besides them
// and the system's files.
ChildCommand Shell(const QString& script, const QStringList& writableFolders = {}, const QStringList& inputs = {})
{
    // Fills the command in field order. The third field is left empty, and file size is unlimited
    // unless a test sets largestFile afterwards.
    return {QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script}, {}, writableFolders, ChildFence::NoFileSizeLimit, inputs};
}

// Runs the child to its end; its exit code, or the start-failure result.
int RunChild(const ChildCommand& command)
{
    ChildProcess child;
    // The spy exists before Start, so a Finished that comes soon after the start is still caught.
    QSignalSpy finished(&child, &ChildProcess::Finished);
    // A nonzero Start result is a start failure. It is returned as it is, and no Finished is
    // waited for.
    if (const int failure = child.Start(command))
        return failure;
    // Gives -1 when Finished does not come within 30 s.
    if (!finished.wait(30000))
        return -1;
    return child.Result();
}

// The kernel's view of the processes, which the fence keeps from a child that is not given it.
const QString Processes = QStringLiteral("/proc");
}  // namespace

class ProcessRunnerTest : public QObject {
    Q_OBJECT

private slots:
    void exitCodeAndErrorStreamComeBack();
    void errorFileIsEmptiedAndFilled();
    void missingProgramIsAStartFailure();
    void aChildEndsWhenAskedAndWhenItsOwnerGoes();
    void aDecoderThatEndsBeforeSoxStartsHandsOnAllItWrote();
    void aChildIsOutOfReachOfTheProgramsProcessGroup();
    void aChildGainsNoPrivilegesDumpsNoCoreAndWritesNoMoreThanAllowed();
};

void ProcessRunnerTest::exitCodeAndErrorStreamComeBack()
{
    QCOMPARE(RunChild(Shell(QStringLiteral("exit 3"))), 3);
    ChildProcess child;
    QSignalSpy finished(&child, &ChildProcess::Finished);
    QCOMPARE(child.Start(Shell(QStringLiteral("echo 'sox FAIL formats: no' >&2; exit 2"))), 0);
    QVERIFY(finished.wait(10000));
    QCOMPARE(child.Result(), 2);
    // The error stream comes back byte for byte, including its trailing newline.
    QCOMPARE(child.ErrorOutput(), QByteArray("sox FAIL formats: no\n"));
}

void ProcessRunnerTest::errorFileIsEmptiedAndFilled()
{
    TestEnvironment environment;
    const QString file = environment.Path(QStringLiteral("out.txt"));
    // The file starts out longer than what the child writes, so the check shows that it was
    // emptied before being filled, not overwritten from its start.
    WriteFile(file, "an older and much longer text\n");
    ChildCommand command = Shell(QStringLiteral("echo 'to the error stream' >&2; echo 'to the output'"));
    command.errorFile = file;
    RunChild(command);
    QFile written(file);
    QVERIFY(written.open(QIODevice::ReadOnly));
    // Only the error stream reaches the file; standard output does not.
    QCOMPARE(written.readAll(), QByteArray("to the error stream\n"));
}

void ProcessRunnerTest::missingProgramIsAStartFailure()
{
    ChildProcess child;
    QSignalSpy finished(&child, &ChildProcess::Finished);
    // An absolute path that does not exist fails inside Start with a result built from ENOENT. A
    // bare name that is not found is a start failure too.
    QCOMPARE(child.Start({QStringLiteral("/no/such/program"), {}, {}}), -2147221504 + ENOENT);
    QVERIFY(IsStartFailure(child.Start({QStringLiteral("no-such-program-anywhere"), {}, {}})));
    // No Finished follows a start failure.
    QVERIFY(!finished.wait(200));
}

void ProcessRunnerTest::aChildEndsWhenAskedAndWhenItsOwnerGoes()
{
    TestEnvironment environment;
    const QString pidFile = environment.Path(QStringLiteral("pid"));
    ChildProcess asked;
    QSignalSpy finished(&asked, &ChildProcess::Finished);
    QCOMPARE(asked.Start(Shell(QStringLiteral("sleep 30"))), 0);
    // End runs from the event loop 200 ms in, while the spy is waiting.
    QTimer::singleShot(200, &asked, &ChildProcess::End);
    QVERIFY(finished.wait(10000));
    // A child stopped by End reports -1.
    QCOMPARE(asked.Result(), -1);
    QVERIFY(!asked.IsRunning());

    auto* owned = new ChildProcess;
    // The shell writes its own pid, and exec hands that pid to sleep, so the file names the
    // sleeping process. The root folder is made writable for the pid file.
    QCOMPARE(owned->Start(Shell(QStringLiteral("echo $$ > '%1'; exec sleep 30").arg(pidFile), {environment.Root()})), 0);
    // Polls until the pid file exists and holds text.
    QTRY_VERIFY(!Contents(pidFile).trimmed().isEmpty() && Contents(pidFile) != "<missing>");
    const pid_t pid = Contents(pidFile).trimmed().toInt();
    // Deleting the owner has to end the child before the delete returns.
    delete owned;
    // Signal 0 only tests whether the process exists; a nonzero result means it is gone.
    QVERIFY(kill(pid, 0) != 0);
}

void ProcessRunnerTest::aDecoderThatEndsBeforeSoxStartsHandsOnAllItWrote()
{
    // A file read ahead has its decoder fill sox's input before sox may start: the pipeline is
    // not over when the decoder is, and what the decoder wrote waits in the pipe for sox.
    TestEnvironment environment;
    const QString song = environment.Path(QStringLiteral("song.raw"));
    WriteFile(song, QByteArray(300000, 'x'));
    ChildPipeline pipeline;
    QSignalSpy finished(&pipeline, &ChildPipeline::Finished);
    // KeepOutput makes sox's standard output readable through Output later.
    pipeline.Sox().KeepOutput();
    QCOMPARE(pipeline.StartDecoder(PreparedChild(Shell(QStringLiteral("cat '%1'").arg(song), {}, {song}))), 0);
    QTRY_VERIFY(!pipeline.Decoder()->IsRunning());
    QCOMPARE(pipeline.Decoder()->Result(), 0);
    // While sox has not started, the pipeline does not report Finished.
    QVERIFY(!finished.wait(200));
    // wc -c counts every byte the decoder left in the pipe.
    QCOMPARE(pipeline.StartSox(PreparedChild(Shell(QStringLiteral("wc -c")))), 0);
    QVERIFY(finished.wait(10000));
    // The whole pipeline reports Finished exactly once.
    QCOMPARE(finished.count(), 1);
    QCOMPARE(pipeline.Sox().Result(), 0);
    QCOMPARE(pipeline.Sox().Output().trimmed(), QByteArray("300000"));
}

void ProcessRunnerTest::aChildIsOutOfReachOfTheProgramsProcessGroup()
{
    // Ctrl-C on a terminal signals the program's whole process group; the program ends its
    // children itself.
    TestEnvironment environment;
    const QString groups = environment.Path(QStringLiteral("groups"));
    ChildProcess child;
    QSignalSpy finished(&child, &ChildProcess::Finished);
    // Field five of the stat line is the process group id. The table is listed as an input because
    // the fence hides it otherwise.
    QCOMPARE(child.Start(Shell(QStringLiteral("echo $$ $(cut -d' ' -f5 /proc/$$/stat) > '%1'").arg(groups), {environment.Root()}, {Processes})), 0);
    QVERIFY(finished.wait(10000));
    const QList<QByteArray> ids = Contents(groups).trimmed().split(' ');
    QCOMPARE(ids.size(), 2);
    // The group id equals the shell's pid, so the child leads a group of its own.
    QCOMPARE(ids.at(1), ids.at(0));
    // That group is not the test program's, so a signal sent to the program's group misses the
    // child.
    QVERIFY(ids.at(1).toInt() != getpgrp());
}

void ProcessRunnerTest::aChildGainsNoPrivilegesDumpsNoCoreAndWritesNoMoreThanAllowed()
{
    TestEnvironment environment;
    // The program's own core limit as high as it may go, so that the child's 0 is its own.
    rlimit programCore{};
    QCOMPARE(getrlimit(RLIMIT_CORE, &programCore), 0);
    // Lifts the soft limit to the hard limit.
    const rlimit raised{programCore.rlim_max, programCore.rlim_max};
    QCOMPARE(setrlimit(RLIMIT_CORE, &raised), 0);
    const QString report = environment.Path(QStringLiteral("report"));
    const QString written = environment.Path(QStringLiteral("written"));
    // ulimit -c prints the child's core limit, and the grep prints its no-new-privileges flag;
    // head then tries to write 20000 bytes.
    ChildCommand command = Shell(QStringLiteral("{ ulimit -c; grep NoNewPrivs /proc/self/status; } > '%1'; "
                                                "yes | head -c 20000 > '%2'")
                                     .arg(report, written),
                                 {environment.Root()}, {Processes});
    command.largestFile = 10000;
    RunChild(command);
    // The program's limit is restored before the checks, because a failing QCOMPARE returns at
    // once and would leave it raised.
    setrlimit(RLIMIT_CORE, &programCore);
    QCOMPARE(Contents(report), QByteArray("0\nNoNewPrivs:\t1\n"));
    // Writing stops at the 10000-byte limit even though head offered twice as much.
    QCOMPARE(QFileInfo(written).size(), 10000);
}

QTEST_GUILESS_MAIN(ProcessRunnerTest)
#include "tst_process_runner.moc"
