// SPDX-License-Identifier: GPL-3.0-or-later
#include "BatchFixture.h"
#include "FakeTool.h"
#include "ScriptedDialogs.h"
#include "TestEnvironment.h"
#include "batch/BatchJob.h"
#include "tools/ToolDeployment.h"
#include "platform/PrivateTempFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <QTimer>

#include <csignal>

namespace {
// Drives BatchJob objects to their end and checks their signals, refusals and stopping against the
// files they leave. SignalLog turns each signal of one job into a text line and keeps the outcomes
// and results. WrongOrder checks those lines against the lines each file should produce, allowing
// one file's save to overlap the next file's start. Each test builds inputs in a TestEnvironment,
// runs the job through RunToEnd with scripted dialogs, and compares the log, the closing summary,
// the dialog texts and the folder contents. SlidersMessage is the refusal expected for the row
// whose bass is 0.
const QString SlidersMessage =
    QStringLiteral("The increase/decrease is set to 0. Please move slider to set increase/decrease and try again.");

// Every signal of a job, in the order it came, as one line each.
class SignalLog : public QObject {
public:
    // Connections are made here, so anything emitted before the log exists is lost; the "connected
    // after start" row therefore passes only if job.start() emits nothing before it returns.
    explicit SignalLog(BatchJob& job)
    {
        connect(&job, &BatchJob::started, this, [this] { lines.append(QStringLiteral("started")); });
        connect(&job, &BatchJob::fileStarted, this, [this](int index, const QString& path) {
            lines.append(QStringLiteral("file started %1 %2").arg(index).arg(FileNameOfPath(path)));
        });
        connect(&job, &BatchJob::fileFinished, this, [this](int index, const QString& path, const FileOutcome& outcome) {
            // Indexed by int(outcome.kind), so this order must follow the order of the FileOutcome
            // kinds.
            static const QStringList kinds{"converted", "converted with problems", "failed", "skipped"};
            lines.append(QStringLiteral("file finished %1 %2 %3").arg(index).arg(FileNameOfPath(path), kinds.at(int(outcome.kind))));
            // A second fileFinished for the same index replaces the earlier outcome.
            outcomes.insert(index, outcome);
        });
        connect(&job, &BatchJob::progress, this, [this](int done, int total) {
            lines.append(QStringLiteral("progress %1/%2").arg(done).arg(total));
        });
        connect(&job, &BatchJob::finished, this, [this](const BatchResult& result) {
            lines.append(QStringLiteral("finished"));
            // Tests read results.constFirst(), so every run they check must emit finished at least
            // once.
            results.append(result);
        });
    }

    QStringList lines;
    // Keys are the index sent with fileFinished, which the tests read as 1-based list positions.
    QMap<int, FileOutcome> outcomes;  // by list entry
    QList<BatchResult> results;
};

// Why `lines` are not the work of `files` (each file's own lines, the files in list order), or
// empty: the batch starts first and finishes last, each file's lines come in their order, the
// files start in list order, and the count after each file's end goes up one by one. A file
// may start while the one before it is still being saved, so their lines may interleave.
QString WrongOrder(const QStringList& lines, const QList<QStringList>& files)
{
    // value() gives an empty string out of range, so an empty log fails here instead of reading
    // past the end.
    if (lines.value(0) != QStringLiteral("started") || lines.value(lines.size() - 1) != QStringLiteral("finished"))
        return QStringLiteral("not started first and finished last");
    // The batch's own two lines plus one progress line per file; each file's lines are added
    // below. For example, three files with two lines each give 2 + 3 + 6 = 11.
    qsizetype expected = 2 + files.size();
    qsizetype lastStart = -1;
    for (const QStringList& file : files) {
        expected += file.size();
        qsizetype at = -1;
        for (const QString& line : file) {
            // Searching only after the previous match makes each file's lines count just in their
            // given order.
            const qsizetype found = lines.indexOf(line, at + 1);
            if (found < 0)
                return QStringLiteral("'%1' missing or out of its file's order").arg(line);
            at = found;
        }
        // The log lines carry the list index, so the same file listed twice still gives distinct
        // start lines.
        const qsizetype start = lines.indexOf(file.first());
        if (start < lastStart)
            return QStringLiteral("'%1' before the file listed above it").arg(file.first());
        lastStart = start;
    }
    // count rises only for progress lines because of the && short-circuit. Each progress line must
    // be the next count over the file total: "progress 1/3", then "progress 2/3".
    int count = 0;
    for (const QString& line : lines)
        if (line.startsWith(QStringLiteral("progress ")) &&
            line != QStringLiteral("progress %1/%2").arg(++count).arg(files.size()))
            return QStringLiteral("'%1' out of count").arg(line);
    // Catches extra lines and missing progress lines, which the order checks above let through.
    if (lines.size() != expected || count != files.size())
        return QStringLiteral("other lines than those of the files");
    return {};
}
}  // namespace

class BatchJobTest : public QObject {
    Q_OBJECT

private slots:
    void signalsComeInTheOrderOfTheWork_data();
    void signalsComeInTheOrderOfTheWork();
    void twoBatchesInOneProcessBothConvertEveryFile();
    void stopEndsTheRunningFileAndTellsWhatWasDone();
    void aBatchThatDoesNotStartSaysWhy_data();
    void aBatchThatDoesNotStartSaysWhy();
};

void BatchJobTest::signalsComeInTheOrderOfTheWork_data()
{
    QTest::addColumn<bool>("connectedAfterStart");
    QTest::newRow("connected before start") << false;
    QTest::newRow("connected after start") << true;
}

void BatchJobTest::signalsComeInTheOrderOfTheWork()
{
    QFETCH(bool, connectedAfterStart);
    TestEnvironment environment;
    ListedControls controls;
    controls.bass = 3;
    controls.folder = environment.Path(QStringLiteral("out/"));
    controls.files = Tones(environment, {"a.mp3"});
    const QString text = environment.Path(QStringLiteral("in/notes.mp3"));
    WriteFile(text, "no audio here\n");
    // The list becomes a tone, a text file named as an MP3, and the tone again, so the three files
    // should end converted, failed and skipped.
    controls.files += {text, controls.files.first()};
    ScriptedDialogs dialogs;
    BatchJob job(controls.Request());
    // Starts the job before SignalLog connects, to show that no signal is lost.
    if (connectedAfterStart)
        job.start();
    SignalLog log(job);
    RunToEnd(job, dialogs);

    const QString order = WrongOrder(log.lines, {{"file started 1 a.mp3", "file finished 1 a.mp3 converted"},
                                                 {"file started 2 notes.mp3", "file finished 2 notes.mp3 failed"},
                                                 {"file started 3 a.mp3", "file finished 3 a.mp3 skipped"}});
    QVERIFY2(order.isEmpty(), qPrintable(order + QStringLiteral(": ") + log.lines.join(QStringLiteral(", "))));
    QCOMPARE(log.outcomes.value(3).reason, QStringLiteral("the same file as %1, which is listed before it").arg(controls.files.first()));
    QVERIFY(!log.outcomes.value(2).reason.isEmpty());
    const BatchResult& result = log.results.constFirst();
    QVERIFY(result.refusal.isEmpty());
    QVERIFY(result.converted && result.closingMessage && !result.stopped);
    // The skipped duplicate counts as "converted already" in the summary, while the failed text
    // file is counted in neither figure.
    QCOMPARE(ClosingSummary(result), QStringLiteral("1 of 3 files were converted; 1 was converted already."));
    // The failed file and the skipped duplicate leave nothing in the output folder.
    QCOMPARE(QDir(controls.folder).entryList(QDir::Files), QStringList{QStringLiteral("a.mp3")});
    QVERIFY(!job.isRunning());
}

void BatchJobTest::twoBatchesInOneProcessBothConvertEveryFile()
{
    // The short batch ends while the long one still has files to start: what it staged for
    // itself goes with it, and nothing the long one needs.
    TestEnvironment environment;
    ListedControls shortBatch;
    shortBatch.bass = 3;
    shortBatch.folder = environment.Path(QStringLiteral("short/"));
    shortBatch.files = {environment.Path(QStringLiteral("in/one.mp3"))};
    MakeMp3(shortBatch.files.first(), {QStringLiteral("1"), QStringLiteral("sine"), QStringLiteral("440")}, 128);
    // The copy keeps bass 3; the long batch adds treble and gets its own folder and files.
    ListedControls longBatch = shortBatch;
    longBatch.treble = -4;
    longBatch.folder = environment.Path(QStringLiteral("long/"));
    longBatch.files.clear();
    for (const QString name : {"a.mp3", "b.mp3", "c.mp3"}) {
        longBatch.files.append(environment.Path(QStringLiteral("in/") + name));
        MakeMp3(longBatch.files.last(), {QStringLiteral("4"), QStringLiteral("pinknoise")}, 128);
    }
    BatchJob first(shortBatch.Request());
    BatchJob second(longBatch.Request());
    SignalLog firstLog(first);
    SignalLog secondLog(second);
    QStringList order;
    connect(&first, &BatchJob::finished, this, [&] { order.append(QStringLiteral("short batch finished")); });
    // Uses only the index argument of fileStarted, which Qt allows for a slot with fewer
    // parameters.
    connect(&second, &BatchJob::fileStarted, this, [&](int index) { order.append(QStringLiteral("long batch file %1").arg(index)); });
    QEventLoop loop;
    int ended = 0;
    // Both jobs share ended, so the loop quits only once both have finished, in either order.
    for (BatchJob* job : {&first, &second})
        connect(job, &BatchJob::finished, &loop, [&] {
            if (++ended == 2)
                loop.quit();
        });
    first.start();
    second.start();
    loop.exec();

    // The long batch started its last file after the short one had ended.
    QVERIFY2(order.indexOf(QStringLiteral("short batch finished")) < order.indexOf(QStringLiteral("long batch file 3")),
             qPrintable(order.join(QStringLiteral(", "))));
    QCOMPARE(ClosingSummary(firstLog.results.constFirst()), QStringLiteral("Done."));
    QCOMPARE(ClosingSummary(secondLog.results.constFirst()), QStringLiteral("Done."));
    QCOMPARE(QDir(shortBatch.folder).entryList(QDir::Files), QStringList{QStringLiteral("one.mp3")});
    QCOMPARE(QDir(longBatch.folder).entryList(QDir::Files), (QStringList{"a.mp3", "b.mp3", "c.mp3"}));
}

void BatchJobTest::stopEndsTheRunningFileAndTellsWhatWasDone()
{
    TestEnvironment environment;
    const QString bin = environment.Path(QStringLiteral("bin"));
    const QString pidFile = environment.FencedToolFile(QStringLiteral("sox.pid"));
    // b.mp3, the one at 48 kHz, leaves half a result and hangs until it is ended; a.mp3 converts.
    WriteSoxThatHangsOn(bin, QStringLiteral("48000"), pidFile);
    ListedControls controls;
    controls.bass = 2;
    controls.saveToFolder = false;
    controls.files = Tones(environment, {"a.mp3", "b.mp3", "c.mp3"});
    MakeMp3(controls.files[1], {QStringLiteral("1"), QStringLiteral("sine"), QStringLiteral("440")}, 128, 48000);
    const PathPrepend path(bin);
    // Snapshot of each input, so the test can tell which files a stop left untouched.
    QMap<QString, QByteArray> before;
    for (const QString& file : controls.files)
        before[file] = Contents(file);
    ScriptedDialogs dialogs;
    BatchJob job(controls.Request());
    SignalLog log(job);
    // Stopped once b.mp3's sox runs and c.mp3, read ahead for the next free place, has its
    // working file beside it.
    const QDir in(environment.Path(QStringLiteral("in")));
    bool readAhead = false;
    QTimer poll;
    connect(&poll, &QTimer::timeout, &job, [&] {
        // True once two hidden working files are in the input folder at the same time.
        readAhead = in.entryList({QStringLiteral(".brevanto-work-*")}, QDir::Files | QDir::Hidden).size() == 2;
        // Stops only while the fake sox is running (its pid file exists) and the read-ahead has
        // happened.
        if (QFileInfo::exists(pidFile) && readAhead) {
            poll.stop();
            job.stop(true);
        }
    });
    poll.start(20);
    // A fallback stop after 20 s, so a missed condition ends the test instead of hanging it;
    // readAhead then fails the check below.
    QTimer::singleShot(20000, &job, [&] { job.stop(true); });
    RunToEnd(job, dialogs);

    QVERIFY(readAhead);
    // The second file starts as soon as the first one's tools are done, while its result is
    // saved; the third, which never got a place, never started.
    QCOMPARE(log.lines, (QStringList{"started", "file started 1 a.mp3", "file started 2 b.mp3",
                                     "file finished 1 a.mp3 converted", "progress 1/3", "progress 2/3", "finished"}));
    const BatchResult& result = log.results.constFirst();
    QVERIFY(result.stopped && result.closingMessage);
    QCOMPARE(dialogs.MessageTexts(), QStringList{QStringLiteral("Converting was stopped. 1 of 3 files were converted.")});
    // kill with signal 0 only tests whether the process exists; a nonzero return means the hung
    // sox is gone.
    QVERIFY(kill(Contents(pidFile).trimmed().toInt(), 0) != 0);
    // saveToFolder is false, so the converted a.mp3 replaced its input in place.
    QVERIFY(Contents(controls.files.at(0)) != before.value(controls.files.at(0)));
    for (const QString& file : {controls.files.at(1), controls.files.at(2)})
        QCOMPARE(Contents(file), before.value(file));
    // Neither the half result nor the read-ahead working file stays beside the inputs.
    QCOMPARE(QDir(environment.Path(QStringLiteral("in"))).entryList(QDir::Files | QDir::Hidden),
             (QStringList{"a.mp3", "b.mp3", "c.mp3"}));
    // After the stop only ffmpeg is left in the instance folder.
    QCOMPARE(QDir(InstanceFolder()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{QStringLiteral("ffmpeg")});
}

void BatchJobTest::aBatchThatDoesNotStartSaysWhy_data()
{
    QTest::addColumn<int>("bass");
    QTest::addColumn<bool>("withFile");
    QTest::addColumn<bool>("folderExists");
    QTest::addColumn<bool>("toolsInstalled");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QStringList>("emitted");
    // A refused batch emits only finished; the no-tools row also emits started first.
    const QStringList refused{"finished"};
    QTest::newRow("sliders at 0") << 0 << true << true << true << SlidersMessage << refused;
    QTest::newRow("no files") << 4 << false << true << true << "No files added." << refused;
    QTest::newRow("no folder") << 4 << true << false << true << "Folder does not exist. Please select another folder."
                               << refused;
    QTest::newRow("no tools") << 4 << true << true << false << MissingToolsMessage << QStringList{"started", "finished"};
}

void BatchJobTest::aBatchThatDoesNotStartSaysWhy()
{
    QFETCH(int, bass);
    QFETCH(bool, withFile);
    QFETCH(bool, folderExists);
    QFETCH(bool, toolsInstalled);
    QFETCH(QString, refusal);
    QFETCH(QStringList, emitted);
    TestEnvironment environment;
    ListedControls controls;
    controls.bass = bass;
    // The missing-folder rows use out/none/, and rmdir below removes it so the path does not
    // exist.
    controls.folder = environment.Path(folderExists ? QStringLiteral("out/") : QStringLiteral("out/none/"));
    if (!folderExists)
        QDir().rmdir(controls.folder);
    if (withFile)
        controls.files = Tones(environment, {"a.mp3"});
    const QString bin = environment.Path(QStringLiteral("bin"));
    // Without installed tools PathPrepend::Alone is used, and the batch must refuse with
    // MissingToolsMessage.
    const PathPrepend path(bin, toolsInstalled ? PathPrepend::Kept : PathPrepend::Alone);
    ScriptedDialogs dialogs;
    BatchJob job(controls.Request());
    SignalLog log(job);
    RunToEnd(job, dialogs);

    QCOMPARE(log.lines, emitted);
    const BatchResult& result = log.results.constFirst();
    QCOMPARE(result.refusal, refusal);
    // A refused batch converts nothing and shows no closing message; the refusal itself is the
    // only dialog text.
    QVERIFY(!result.converted && !result.closingMessage);
    QCOMPARE(dialogs.MessageTexts(), QStringList{refusal});
    // Checked in out itself, so it covers the rows that point at out/none/ as well.
    QCOMPARE(QDir(environment.Path(QStringLiteral("out"))).entryList(QDir::Files), QStringList());
}

QTEST_GUILESS_MAIN(BatchJobTest)
#include "tst_batch_job.moc"
