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
// A shell child that may write beneath `writableFolders` only.
ChildCommand Shell(const QString& script, const QStringList& writableFolders = {})
{
    return {QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script}, {}, writableFolders};
}
}  // namespace

class ProcessRunnerTest : public QObject {
    Q_OBJECT

private slots:
    void quickChildCountsOneCycleThenRestoresTheCaption();
    void exitCodeAndErrorStreamComeBack();
    void errorFileIsEmptiedAndFilled();
    void missingProgramIsAStartFailureWithoutCaption();
    void valueStepsFollowTheWorkedTable_data();
    void valueStepsFollowTheWorkedTable();
    void longChildCountsBehindTheLabelAfterFiveSeconds();
    void windowEventsRunWhileTheChildRuns();
    void runnerWakesAsSoonAsTheChildEnds();
    void aChildEndsWhenAskedAndWhenItsOwnerGoes();
    void aChildIsOutOfReachOfTheProgramsProcessGroup();
    void aChildGainsNoPrivilegesDumpsNoCoreAndWritesNoMoreThanAllowed();
};

void ProcessRunnerTest::quickChildCountsOneCycleThenRestoresTheCaption()
{
    RecordingProgress bar;
    QCOMPARE(RunAndWait({QStringLiteral("true"), {}, {}}, bar), 0);
    QCOMPARE(bar.captions, (QStringList{"Please wait.. 1", "Progress Bar"}));

    RecordingProgress batchBar;
    QCOMPARE(RunAndWaitWithProgress({QStringLiteral("true"), {}, {}}, &batchBar, QStringLiteral("Processing: a.mp3"),
                                    25, 4),
             0);
    QCOMPARE(batchBar.captions, QStringList{"Processing: a.mp3"});
    QVERIFY(batchBar.values.isEmpty());

    RecordingProgress unlabelled;
    RunAndWaitWithProgress({QStringLiteral("true"), {}, {}}, &unlabelled, QString(), 0, 1);
    QCOMPARE(unlabelled.captions, QStringList{"Progress Bar"});
}

void ProcessRunnerTest::exitCodeAndErrorStreamComeBack()
{
    RecordingProgress bar;
    QByteArray errors;
    QCOMPARE(RunAndWaitWithProgress(Shell(QStringLiteral("echo 'sox FAIL formats: no' >&2; exit 2")), &bar,
                                    QString(), 0, 1, &errors),
             2);
    QCOMPARE(errors, QByteArray("sox FAIL formats: no\n"));
    QCOMPARE(RunAndWaitWithProgress(Shell(QStringLiteral("exit 3")), nullptr, QString(), 0, 1), 3);
}

void ProcessRunnerTest::errorFileIsEmptiedAndFilled()
{
    TestEnvironment environment;
    const QString file = environment.Path(QStringLiteral("out.txt"));
    WriteFile(file, "an older and much longer text\n");
    ChildCommand command = Shell(QStringLiteral("echo 'to the error stream' >&2; echo 'to the output'"));
    command.errorFile = file;
    RecordingProgress bar;
    RunAndWait(command, bar);
    QFile written(file);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), QByteArray("to the error stream\n"));
}

void ProcessRunnerTest::missingProgramIsAStartFailureWithoutCaption()
{
    RecordingProgress bar;
    const ChildCommand missing{QStringLiteral("/no/such/program"), {}, {}};
    QCOMPARE(RunAndWait(missing, bar), -2147221504 + ENOENT);
    QCOMPARE(RunAndWaitWithProgress(missing, &bar, QStringLiteral("label"), 0, 1), -2147221504 + ENOENT);
    QVERIFY(IsStartFailure(RunAndWait({QStringLiteral("no-such-program-anywhere"), {}, {}}, bar)));
    QVERIFY(bar.captions.isEmpty());
}

void ProcessRunnerTest::valueStepsFollowTheWorkedTable_data()
{
    QTest::addColumn<int>("fileCount");
    QTest::addColumn<int>("startValue");
    QTest::addColumn<QList<double>>("values");  // at cycles 50, 200, 350, ...
    QTest::newRow("1 file") << 1 << 0 << QList<double>{0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 90};
    QTest::newRow("4 files, halves to even") << 4 << 25 << QList<double>{25, 27, 29, 31, 33, 35, 37, 39, 41, 43, 45, 47, 48, 48};
    QTest::newRow("3 files") << 3 << 0 << QList<double>{0, 3, 6, 9, 12, 15, 18, 21, 24, 27, 30, 30};
    QTest::newRow("20 files") << 20 << 40 << QList<double>{40, 40, 40};
    QTest::newRow("last of 4 passes 100") << 4 << 100 << QList<double>{100, 102, 104};
}

void ProcessRunnerTest::valueStepsFollowTheWorkedTable()
{
    QFETCH(int, fileCount);
    QFETCH(int, startValue);
    QFETCH(QList<double>, values);
    QList<double> shown;
    for (qsizetype step = 0; step < values.size(); ++step)
        shown.append(ProgressValueAtCycle(50 + 150 * int(step), startValue, fileCount));
    QCOMPARE(shown, values);
}

void ProcessRunnerTest::longChildCountsBehindTheLabelAfterFiveSeconds()
{
    // The child runs until the count has gone on for a few cycles, however slow the machine.
    TestEnvironment environment;
    const QString stop = environment.Path(QStringLiteral("stop"));
    RecordingProgress bar;
    QElapsedTimer clock;
    qint64 firstCountAt = -1;
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
        if (firstCountAt < 0 && !bar.captions.isEmpty())
            firstCountAt = clock.elapsed();
        if (bar.captions.size() >= 3)
            MakeFile(stop);
    });
    watch.start(10);
    clock.start();
    QCOMPARE(RunAndWaitWithProgress(Shell(QStringLiteral("while [ ! -e '%1' ]; do sleep 0.05; done").arg(stop)), &bar,
                                    QStringLiteral("Processing: a.mp3"), 25, 4),
             0);
    // Fifty cycles of 100 ms pass before the count shows; a slow machine only makes them longer.
    QVERIFY2(firstCountAt >= 4900, qPrintable(QString::number(firstCountAt)));
    QVERIFY2(bar.captions.size() >= 4, qPrintable(bar.captions.join(u'|')));
    QCOMPARE(bar.captions.first(), QStringLiteral("Processing: a.mp3, Please wait.. 0"));
    for (qsizetype i = 0; i + 1 < bar.captions.size(); ++i)
        QCOMPARE(bar.captions.at(i), QStringLiteral("Processing: a.mp3, Please wait.. %1").arg(i));
    QCOMPARE(bar.captions.last(), QStringLiteral("Processing: a.mp3"));
    QCOMPARE(bar.values, QList<double>{25});
}

void ProcessRunnerTest::windowEventsRunWhileTheChildRuns()
{
    bool handled = false;
    QTimer::singleShot(50, this, [&] { handled = true; });
    RecordingProgress bar;
    // A second leaves room for four cycles even when each one runs long.
    RunAndWait(Shell(QStringLiteral("sleep 1")), bar);
    QVERIFY(handled);
    QVERIFY2(bar.captions.size() >= 4, qPrintable(bar.captions.join(u'|')));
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
        QCOMPARE(RunAndWaitWithProgress(quick, nullptr, QString(), 0, 1), 0);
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
    QCOMPARE(child.Start(Shell(QStringLiteral("echo $$ $(cut -d' ' -f5 /proc/$$/stat) > '%1'").arg(groups), {environment.Root()})), 0);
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
                                                "head -c 20000 /dev/zero > '%2'")
                                     .arg(report, written),
                                 {environment.Root()});
    command.largestFile = 10000;
    RunAndWaitWithProgress(command, nullptr, QString(), 0, 1);
    setrlimit(RLIMIT_CORE, &programCore);
    QCOMPARE(Contents(report), QByteArray("0\nNoNewPrivs:\t1\n"));
    QCOMPARE(QFileInfo(written).size(), 10000);
}

QTEST_GUILESS_MAIN(ProcessRunnerTest)
#include "tst_process_runner.moc"
