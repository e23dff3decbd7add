// SPDX-License-Identifier: GPL-3.0-or-later
#include "BatchFixture.h"
#include "FolderTree.h"
#include "TestEnvironment.h"
#include "convert/Shell32.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace {
// A shell child that may write beneath `writableFolders` only, and read `inputs` besides them
// and the system's files.
ChildCommand Shell(const QString& script, const QStringList& writableFolders = {}, const QStringList& inputs = {})
{
    return {QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script}, {}, writableFolders, ChildFence::NoFileSizeLimit, inputs};
}

// The kernel's view of the processes, which the fence keeps from a child that is not given it.
const QString Processes = QStringLiteral("/proc");
}  // namespace

class ProcessRunnerTest : public QObject {
    Q_OBJECT

private slots:
    void quickChildCountsOneCycle();
    void exitCodeAndErrorStreamComeBack();
    void errorFileIsEmptiedAndFilled();
    void missingProgramIsAStartFailureWithoutCount();
    void windowEventsRunWhileTheChildRuns();
    void runnerWakesAsSoonAsTheChildEnds();
    void aChildEndsWhenAskedAndWhenItsOwnerGoes();
    void aChildIsOutOfReachOfTheProgramsProcessGroup();
    void aChildGainsNoPrivilegesDumpsNoCoreAndWritesNoMoreThanAllowed();
};

void ProcessRunnerTest::quickChildCountsOneCycle()
{
    CycleRecord counted;
    QCOMPARE(RunAndWait({QStringLiteral("true"), {}, {}}, counted.Counter()), 0);
    QCOMPARE(counted.cycles, QList<int>{1});
}

void ProcessRunnerTest::exitCodeAndErrorStreamComeBack()
{
    QCOMPARE(RunAndWait(Shell(QStringLiteral("exit 3"))), 3);
    ChildProcess child;
    QSignalSpy finished(&child, &ChildProcess::Finished);
    QCOMPARE(child.Start(Shell(QStringLiteral("echo 'sox FAIL formats: no' >&2; exit 2"))), 0);
    QVERIFY(finished.wait(10000));
    QCOMPARE(child.Result(), 2);
    QCOMPARE(child.ErrorOutput(), QByteArray("sox FAIL formats: no\n"));
}

void ProcessRunnerTest::errorFileIsEmptiedAndFilled()
{
    TestEnvironment environment;
    const QString file = environment.Path(QStringLiteral("out.txt"));
    WriteFile(file, "an older and much longer text\n");
    ChildCommand command = Shell(QStringLiteral("echo 'to the error stream' >&2; echo 'to the output'"));
    command.errorFile = file;
    RunAndWait(command);
    QFile written(file);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), QByteArray("to the error stream\n"));
}

void ProcessRunnerTest::missingProgramIsAStartFailureWithoutCount()
{
    CycleRecord counted;
    const ChildCommand missing{QStringLiteral("/no/such/program"), {}, {}};
    QCOMPARE(RunAndWait(missing, counted.Counter()), -2147221504 + ENOENT);
    QVERIFY(IsStartFailure(RunAndWait({QStringLiteral("no-such-program-anywhere"), {}, {}}, counted.Counter())));
    QVERIFY(counted.cycles.isEmpty());
}

void ProcessRunnerTest::windowEventsRunWhileTheChildRuns()
{
    bool handled = false;
    QTimer::singleShot(50, this, [&] { handled = true; });
    CycleRecord counted;
    // A second leaves room for four cycles even when each one runs long.
    RunAndWait(Shell(QStringLiteral("sleep 1")), counted.Counter());
    QVERIFY(handled);
    QVERIFY2(counted.cycles.size() >= 4, qPrintable(QString::number(counted.cycles.size())));
    QVERIFY(counted.CountsFromOne());
}

void ProcessRunnerTest::runnerWakesAsSoonAsTheChildEnds()
{
    // A runner that slept out its 100 ms cycle would add most of a cycle to a quick child; one
    // that wakes at the child's end costs what starting the child costs anyway. Runs with and
    // without the runner take turns, so a load on the machine weighs on both alike, and the
    // median leaves out a run that the machine held up.
    const ChildCommand quick{QStringLiteral("true"), {}, {}};
    QList<double> added;
    QElapsedTimer clock;
    for (int run = 0; run < 11; ++run) {
        clock.start();
        QProcess plain;
        plain.start(quick.program, quick.arguments);
        QVERIFY(plain.waitForFinished(-1));
        const qint64 plainNanoseconds = clock.nsecsElapsed();
        clock.start();
        QCOMPARE(RunAndWait(quick), 0);
        added.append((clock.nsecsElapsed() - plainNanoseconds) / 1e6);
    }
    std::sort(added.begin(), added.end());
    const double median = added.at(added.size() / 2);
    QVERIFY2(median < 50, qPrintable(QStringLiteral("the runner added %1 ms to a quick child").arg(median)));
}

void ProcessRunnerTest::aChildEndsWhenAskedAndWhenItsOwnerGoes()
{
    TestEnvironment environment;
    const QString pidFile = environment.Path(QStringLiteral("pid"));
    ChildProcess asked;
    QSignalSpy finished(&asked, &ChildProcess::Finished);
    QCOMPARE(asked.Start(Shell(QStringLiteral("sleep 30"))), 0);
    QTimer::singleShot(200, &asked, &ChildProcess::End);
    QVERIFY(finished.wait(10000));
    QCOMPARE(asked.Result(), -1);
    QVERIFY(!asked.IsRunning());

    auto* owned = new ChildProcess;
    QCOMPARE(owned->Start(Shell(QStringLiteral("echo $$ > '%1'; exec sleep 30").arg(pidFile), {environment.Root()})), 0);
    QTRY_VERIFY(!Contents(pidFile).trimmed().isEmpty() && Contents(pidFile) != "<missing>");
    const pid_t pid = Contents(pidFile).trimmed().toInt();
    delete owned;
    QVERIFY(kill(pid, 0) != 0);
}

void ProcessRunnerTest::aChildIsOutOfReachOfTheProgramsProcessGroup()
{
    // Ctrl-C on a terminal signals the program's whole process group; the program ends its
    // children itself.
    TestEnvironment environment;
    const QString groups = environment.Path(QStringLiteral("groups"));
    ChildProcess child;
    QSignalSpy finished(&child, &ChildProcess::Finished);
    QCOMPARE(child.Start(Shell(QStringLiteral("echo $$ $(cut -d' ' -f5 /proc/$$/stat) > '%1'").arg(groups), {environment.Root()}, {Processes})), 0);
    QVERIFY(finished.wait(10000));
    const QList<QByteArray> ids = Contents(groups).trimmed().split(' ');
    QCOMPARE(ids.size(), 2);
    QCOMPARE(ids.at(1), ids.at(0));
    QVERIFY(ids.at(1).toInt() != getpgrp());
}

void ProcessRunnerTest::aChildGainsNoPrivilegesDumpsNoCoreAndWritesNoMoreThanAllowed()
{
    TestEnvironment environment;
    // The program's own core limit as high as it may go, so that the child's 0 is its own.
    rlimit programCore{};
    QCOMPARE(getrlimit(RLIMIT_CORE, &programCore), 0);
    const rlimit raised{programCore.rlim_max, programCore.rlim_max};
    QCOMPARE(setrlimit(RLIMIT_CORE, &raised), 0);
    const QString report = environment.Path(QStringLiteral("report"));
    const QString written = environment.Path(QStringLiteral("written"));
    ChildCommand command = Shell(QStringLiteral("{ ulimit -c; grep NoNewPrivs /proc/self/status; } > '%1'; "
                                                "yes | head -c 20000 > '%2'")
                                     .arg(report, written),
                                 {environment.Root()}, {Processes});
    command.largestFile = 10000;
    RunAndWait(command);
    setrlimit(RLIMIT_CORE, &programCore);
    QCOMPARE(Contents(report), QByteArray("0\nNoNewPrivs:\t1\n"));
    QCOMPARE(QFileInfo(written).size(), 10000);
}

QTEST_GUILESS_MAIN(ProcessRunnerTest)
#include "tst_process_runner.moc"
