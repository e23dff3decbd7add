// SPDX-License-Identifier: GPL-3.0-or-later
#include "BatchFixture.h"
#include "FakeTool.h"
#include "ScriptedDialogs.h"
#include "RunningProcesses.h"
#include "TestEnvironment.h"
#include "batch/BatchJob.h"
#include "platform/PrivateTempFolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QTimer>

namespace {

// Checks the batch converter's parallel jobs in three ways. The same listed files, converted with
// one job and with three, must give the same messages and the same files. The number of sox
// processes alive at once must reach the job count and never pass it. Stopping a batch must end
// every child and leave every input byte for byte. RunBatchWithJobs builds a BatchJob from the
// controls, drives it to its end against scripted dialogs and returns the message texts; its
// optional out-parameter lets a timer reach the running batch.
QStringList RunBatchWithJobs(const ListedControls& controls, int jobs, BatchJob** running = nullptr)
{
    ScriptedDialogs dialogs;
    BatchJob batch(controls.Request(jobs));
    // The pointer names a local, so it is valid only while RunToEnd below runs; callers may use it
    // only from callbacks that fire during the run.
    if (running)
        *running = &batch;
    RunToEnd(batch, dialogs);
    return dialogs.MessageTexts();
}

// Every file's bytes in `folder`, hidden ones included, by name.
QMap<QString, QByteArray> FolderContents(const QString& folder)
{
    QMap<QString, QByteArray> contents;
    // QDir::Hidden brings in dot-named entries, such as the .brevanto-work- files sox writes
    // beside the input, so a leftover one would change the map and fail a comparison.
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        contents[name] = Contents(folder + name);
    return contents;
}

// A sox stand-in that writes "+" to `log` when a conversion starts and "-" when it ends, and
// runs the real sox in between.
void WriteCountingSox(const QString& folder, const QString& log)
{
    // The status is saved before the second echo so that the script exits with sox's own status
    // rather than echo's, and a failed conversion still counts as failed.
    WriteFakeSox(folder, QStringLiteral("echo + >> '%1'\n\"$sox\" \"$@\"\nstatus=$?\necho - >> '%1'\nexit $status").arg(log));
}

// The most conversions the log shows running at once.
int MostAtOnce(const QString& log)
{
    int running = 0;
    int most = 0;
    for (const char sign : Contents(log)) {
        // Example: a log of "+ + - + - -" gives running counts 1, 2, 1, 2, 1, 0, so most is 2. Any
        // other byte, such as the newline each echo adds, leaves the count unchanged.
        running += sign == '+' ? 1 : sign == '-' ? -1 : 0;
        most = std::max(most, running);
    }
    return most;
}

}  // namespace

class BatchJobsTest : public QObject {
    Q_OBJECT

private slots:
    void resultsAreTheSameWhateverTheNumberOfJobs_data();
    void resultsAreTheSameWhateverTheNumberOfJobs();
    void noMoreSoxRunAtOnceThanTheJobsAllow_data();
    void noMoreSoxRunAtOnceThanTheJobsAllow();
    void stoppingEndsEveryChildAndKeepsEveryInput();
};

void BatchJobsTest::resultsAreTheSameWhateverTheNumberOfJobs_data()
{
    QTest::addColumn<bool>("inPlace");
    QTest::newRow("into a folder") << false;
    QTest::newRow("in place") << true;
}

void BatchJobsTest::resultsAreTheSameWhateverTheNumberOfJobs()
{
    QFETCH(bool, inPlace);
    TestEnvironment environment;
    const QString originals = environment.Path(QStringLiteral("originals/"));
    // The damaged file, whose sample rate changes on the way, is listed first; it and the text
    // file fail.
    MakeMp3(environment.Path(QStringLiteral("first.mp3")), {QStringLiteral("6"), QStringLiteral("sine"), QStringLiteral("440")});
    MakeMp3(environment.Path(QStringLiteral("second.mp3")), {QStringLiteral("2"), QStringLiteral("sine"), QStringLiteral("880")}, 64,
            22050);
    WriteFile(originals + QStringLiteral("1 damaged.mp3"),
              Contents(environment.Path(QStringLiteral("first.mp3"))) + Contents(environment.Path(QStringLiteral("second.mp3"))));
    WriteFile(originals + QStringLiteral("2 notes.mp3"), "just some notes\n");
    for (const char* name : {"3 low.mp3", "4 high.mp3", "5 mid.mp3", "6 last.mp3"})
        MakeMp3(originals + QLatin1String(name), {QStringLiteral("1.5"), QStringLiteral("sine"), QStringLiteral("300")},
                name[0] == '4' ? 192 : 96);
    const QStringList names = QDir(originals).entryList(QDir::Files, QDir::Name);

    // Index 0 holds the one-job run and index 1 the three-job run, after jobs below. Each run
    // copies the originals into its own folder, so the in-place run cannot hand converted files to
    // the next run.
    QMap<QString, QByteArray> results[2];
    QStringList messages[2];
    const int jobs[2] = {1, 3};
    for (int run = 0; run < 2; ++run) {
        const QString in = environment.Path(QStringLiteral("run%1/in/").arg(run));
        const QString out = environment.Path(QStringLiteral("run%1/out/").arg(run));
        ListedControls controls;
        controls.bass = 25;
        controls.treble = -5;
        controls.bitrate = QStringLiteral("Same bit rate as input file");
        controls.saveToFolder = !inPlace;
        controls.folder = out;
        for (const QString& name : names) {
            QVERIFY(QFile::copy(originals + name, in + name));
            controls.files.append(in + name);
        }
        messages[run] = RunBatchWithJobs(controls, jobs[run]);
        // The input folder differs between runs, so it is replaced by a fixed IN/ to let the two
        // runs' messages compare equal.
        messages[run].replaceInStrings(in, QStringLiteral("IN/"));
        // In place, the results sit among the inputs, so the input folder is read; otherwise only
        // the output folder.
        results[run] = FolderContents(inPlace ? in : out);
    }
    QCOMPARE(messages[1], messages[0]);
    // The damaged file stands first, as in the list.
    const QString firstFailure = QStringLiteral("1 damaged.mp3");
    // The first failure must follow the heading directly and name the damaged file. This shows
    // that failures are told in list order even when three jobs may finish other files first.
    QVERIFY2(messages[0].first().contains(QStringLiteral("\n\n") + NotConvertedHeading + firstFailure
                                          + QStringLiteral(" (in IN/): ")),
             qPrintable(messages[0].first()));
    QCOMPARE(results[1].keys(), results[0].keys());
    // Six in place: the four converted files plus the two failures, left where they were. Into a
    // folder, only the four that converted are written.
    QCOMPARE(results[0].size(), inPlace ? 6 : 4);
    // Bytes are compared name by name so that a mismatch names the file in the failure message.
    for (const QString& name : results[0].keys())
        QVERIFY2(results[1].value(name) == results[0].value(name), qPrintable(name));
}

void BatchJobsTest::noMoreSoxRunAtOnceThanTheJobsAllow_data()
{
    QTest::addColumn<int>("jobs");
    QTest::newRow("one") << 1;
    QTest::newRow("two") << 2;
    QTest::newRow("three") << 3;
}

void BatchJobsTest::noMoreSoxRunAtOnceThanTheJobsAllow()
{
    QFETCH(int, jobs);
    TestEnvironment environment;
    ListedControls controls;
    controls.bass = 25;
    controls.folder = environment.Path(QStringLiteral("out/"));
    for (int file = 0; file < 6; ++file) {
        controls.files.append(environment.Path(QStringLiteral("in/%1.mp3").arg(file)));
        MakeMp3(controls.files.last(), {QStringLiteral("2"), QStringLiteral("sine"), QStringLiteral("440")});
    }
    const QString log = environment.FencedToolFile(QStringLiteral("sox.log"));
    WriteCountingSox(environment.Path(QStringLiteral("bin")), log);
    // With the test's bin folder on PATH, the batch's sox calls go through the counting script;
    // otherwise the log would stay empty and the count below would fail.
    const PathPrepend path(environment.Root() + QStringLiteral("/bin"));
    QCOMPARE(RunBatchWithJobs(controls, jobs), QStringList{QStringLiteral("Done.")});
    // One sox run for each file.
    QCOMPARE(Contents(log).count('+'), 6);
    // Equality, not just a bound: with six files and one to three jobs the pool fills, so a peak
    // below jobs would mean the jobs never ran side by side.
    QCOMPARE(MostAtOnce(log), jobs);
}

void BatchJobsTest::stoppingEndsEveryChildAndKeepsEveryInput()
{
    TestEnvironment environment;
    const QString in = environment.Path(QStringLiteral("in/"));
    ListedControls controls;
    // Strong bass and treble settings on twenty-second inputs keep each conversion running long
    // enough for the poll to see three children at once.
    controls.bass = -40;
    controls.treble = 40;
    controls.saveToFolder = false;
    QMap<QString, QByteArray> inputs;
    for (int file = 0; file < 6; ++file) {
        controls.files.append(in + QStringLiteral("%1.mp3").arg(file));
        MakeMp3(controls.files.last(), {QStringLiteral("20"), QStringLiteral("sine"), QStringLiteral("440")});
    }
    inputs = FolderContents(in);
    BatchJob* batch = nullptr;
    QStringList running;
    // Stop once every job has its child running, or after a long wait at the latest.
    QTimer poll;
    QElapsedTimer clock;
    clock.start();
    // Each job runs sox, which names its working file beside the input, and for a while the
    // decoder before it.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        running = ProcessesMentioning(in).filter(QStringLiteral("/.brevanto-work-"));
        // The 30000 ms cap stops a batch that never reaches three children, so the test fails on
        // the count below instead of hanging.
        if (running.size() >= 3 || clock.elapsed() > 30000) {
            poll.stop();
            // batch is set before RunToEnd starts, and the timer fires only while events are
            // processed during the run, so the pointer is valid here.
            batch->stop();
        }
    });
    poll.start(50);
    // A stopped batch shows no message at all.
    QCOMPARE(RunBatchWithJobs(controls, 3, &batch), QStringList());
    QCOMPARE(running.size(), 3);
    // Once the batch has returned, no process may still mention the input folder, so stopping must
    // end every child it started.
    QCOMPARE(ProcessesMentioning(in), QStringList());
    // Hidden entries are compared too, so each input must be byte-identical and no working file
    // may remain beside it.
    QCOMPARE(FolderContents(in), inputs);
    // Only the entry named ffmpeg may remain. System is listed as well, so that a socket or pipe
    // left by a stopped job would also show.
    QCOMPARE(QDir(InstanceFolder()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{QStringLiteral("ffmpeg")});
}

QTEST_GUILESS_MAIN(BatchJobsTest)
#include "tst_batch_jobs.moc"
