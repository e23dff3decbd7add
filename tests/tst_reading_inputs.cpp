// SPDX-License-Identifier: GPL-3.0-or-later
#include "BatchFixture.h"
#include "CliProcess.h"
#include "TaggedMp3.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
const QString NotConverted = QStringLiteral("0 of 1 file was converted.\n\n") + NotConvertedHeading;
// A run that reads a pipe or an endless device waits or grows for ever; this much is plenty
// for three short songs on two busy cores.
constexpr int RunLimit = 60000;  // ms
constexpr long PeakLimitKilobytes = 200 * 1024;

// The resident size of process `pid` in kilobytes, from its status file; 0 once it is gone.
long ResidentKilobytes(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// The largest resident size a waited-for child of this process has had, in kilobytes.
long ChildrenPeakKilobytes()
{
    rusage usage {};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_maxrss;
}

// Leaves a local socket's name at `path`: it stays after the socket is closed.
bool BindSocket(const QString& path)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    if (name.size() >= qsizetype(sizeof address.sun_path))
        return false;
    qstrcpy(address.sun_path, name.constData());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return bound;
}

// Runs brevanto-cli to its end, or kills it once it has run `RunLimit` ms or grown far past
// what is allowed, so that a fault shows as a failed test rather than a stuck or swapping one.
CliResult RunCliWatched(const QStringList& arguments, const QString& folder, qint64& elapsed)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    QElapsedTimer clock;
    clock.start();
    process.start(CliProgram(), arguments);
    process.closeWriteChannel();
    while (!process.waitForFinished(50))
        if (clock.elapsed() > RunLimit || ResidentKilobytes(process.processId()) > 4 * PeakLimitKilobytes)
            process.kill();
    elapsed = clock.elapsed();
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAllStandardOutput()),
            QString::fromLocal8Bit(process.readAllStandardError())};
}
}  // namespace

class ReadingInputsTest : public QObject {
    Q_OBJECT

private slots:
    void aPipeAndAnEndlessDeviceBesideASongAreReportedAndTheSongConverted();
    void whatIsNotARegularFileIsNeverRead_data();
    void whatIsNotARegularFileIsNeverRead();
    void anInputIsOpenedForReadingOnly();
};

void ReadingInputsTest::aPipeAndAnEndlessDeviceBesideASongAreReportedAndTheSongConverted()
{
    TestEnvironment environment;
    const QString pipe = environment.Path(QStringLiteral("in/x.mp3"));
    const QString zeros = environment.Path(QStringLiteral("in/z.mp3"));
    const QString song = environment.Path(QStringLiteral("in/song.mp3"));
    MakeMp3(song, {QStringLiteral("2"), QStringLiteral("sine"), QStringLiteral("440")});
    QCOMPARE(mkfifo(QFile::encodeName(pipe).constData(), 0644), 0);
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), zeros));
    QDir().mkpath(environment.Path(QStringLiteral("out")));

    // The input's own bit rate, so that the probe would read each one first.
    qint64 elapsed = 0;
    const CliResult result =
        RunCliWatched({QStringLiteral("--bass"), QStringLiteral("4"), QStringLiteral("--output"), QStringLiteral("out"),
                       pipe, zeros, song},
                      environment.Root(), elapsed);
    QVERIFY2(elapsed < RunLimit, "the batch did not end");
    QCOMPARE(result.exitCode, 1);
    QCOMPARE(result.out, QStringLiteral("Converted: 1 of 3, failed: 2, with problems: 0\n"
                                        "Failed: %1 (not a regular file but a named pipe)\n"
                                        "Failed: %2 (not a regular file but a character device)\n")
                             .arg(pipe, zeros));
    QCOMPARE(QDir(environment.Path(QStringLiteral("out"))).entryList(QDir::Files),
             QStringList{QStringLiteral("song.mp3")});
    const long peak = ChildrenPeakKilobytes();
    qInfo("the run took %lld ms; its peak resident size was %ld kB", elapsed, peak);
    QVERIFY2(peak < PeakLimitKilobytes, qPrintable(QStringLiteral("%1 kB").arg(peak)));
}

void ReadingInputsTest::whatIsNotARegularFileIsNeverRead_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("bitrate");
    QTest::addColumn<bool>("inPlace");
    const QString same = QStringLiteral("Same bit rate as input file");
    const QString fixed = QStringLiteral("128 kbps");
    QTest::newRow("a named pipe, probed") << "named pipe" << same << false;
    QTest::newRow("a named pipe, in place") << "named pipe" << fixed << true;
    QTest::newRow("a link to an endless device") << "character device" << same << true;
    QTest::newRow("a socket") << "socket" << fixed << false;
    QTest::newRow("a folder") << "folder" << same << false;
}

// In place too: the thing at the listed name is left as it is, and nothing is written beside it.
void ReadingInputsTest::whatIsNotARegularFileIsNeverRead()
{
    QFETCH(QString, kind);
    QFETCH(QString, bitrate);
    QFETCH(bool, inPlace);
    TestEnvironment environment;
    const QString folder = environment.Path(QStringLiteral("in/"));
    const QString path = folder + QStringLiteral("thing.mp3");
    if (kind == QStringLiteral("named pipe"))
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0644), 0);
    else if (kind == QStringLiteral("character device"))
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    else if (kind == QStringLiteral("socket"))
        QVERIFY(BindSocket(path));
    else
        QVERIFY(QDir().mkpath(path));
    const QStringList before = QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden);

    ListedControls controls;
    controls.bass = 3;
    controls.bitrate = bitrate;
    controls.saveToFolder = !inPlace;
    controls.folder = environment.Path(QStringLiteral("out/"));
    QDir().mkpath(controls.folder);
    controls.files = {path};
    QCOMPARE(RunBatch(controls), QStringList{NotConverted + ListedFile(path, QStringLiteral("not a regular file but a ") + kind)});
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden), before);
    QCOMPARE(QDir(controls.folder).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// The kernel tells a watcher of the file when one who opened it for writing closes it, even
// when nothing was written (and whatever root's permissions allow).
void ReadingInputsTest::anInputIsOpenedForReadingOnly()
{
    TestEnvironment environment;
    const QString input = environment.Path(QStringLiteral("in/song.mp3"));
    MakeMp3(input, {QStringLiteral("2"), QStringLiteral("sine"), QStringLiteral("440")});
    // Tags for the tag copy to read.
    WriteFullTagSet(input, 4);
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    QVERIFY(watch >= 0);
    QVERIFY(inotify_add_watch(watch, QFile::encodeName(input).constData(), IN_OPEN | IN_CLOSE_WRITE) >= 0);

    ListedControls controls;
    controls.bass = 3;
    controls.bitrate = QStringLiteral("Same bit rate as input file");
    controls.folder = environment.Path(QStringLiteral("out/"));
    QDir().mkpath(controls.folder);
    controls.files = {input};
    QCOMPARE(RunBatch(controls), QStringList{QStringLiteral("Done.")});

    int opened = 0;
    int closedAfterWriting = 0;
    alignas(inotify_event) char events[64 * 1024];
    for (ssize_t size = 0; (size = read(watch, events, sizeof events)) > 0;)
        for (const char* at = events; at < events + size;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            opened += (event->mask & IN_OPEN) ? 1 : 0;
            closedAfterWriting += (event->mask & IN_CLOSE_WRITE) ? 1 : 0;
            at += sizeof(inotify_event) + event->len;
        }
    close(watch);
    QVERIFY(opened > 0);
    QCOMPARE(closedAfterWriting, 0);
}

QTEST_GUILESS_MAIN(ReadingInputsTest)
#include "tst_reading_inputs.moc"
