// SPDX-License-Identifier: GPL-3.0-or-later
#include "BatchFixture.h"
#include "CliProcess.h"
#include "SmallDisk.h"
#include "TestEnvironment.h"
#include "tools/ToolDeployment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <unistd.h>

namespace {
const QString NotConverted = QStringLiteral("0 of 1 file was converted.\n\n") + NotConvertedHeading;

// Bytes of the audio as sox holds it while it works: 32 bits a sample.
qint64 DecodedBytes(double seconds, int sampleRate = 44100, int channels = 2)
{
    return qint64(seconds * sampleRate) * channels * 4;
}

// While one lives, TEMP is unset and TMPDIR names `folder`, as on a system that keeps its
// temporary files in a folder of its own choosing.
class TemporaryFolderAt {
public:
    explicit TemporaryFolderAt(const QString& folder) : oldTemp_(qgetenv("TEMP")), oldTmpdir_(qgetenv("TMPDIR"))
    {
        qunsetenv("TEMP");
        qputenv("TMPDIR", folder.toUtf8());
    }
    ~TemporaryFolderAt()
    {
        qputenv("TEMP", oldTemp_);
        if (oldTmpdir_.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", oldTmpdir_);
    }
    TemporaryFolderAt(const TemporaryFolderAt&) = delete;
    TemporaryFolderAt& operator=(const TemporaryFolderAt&) = delete;

private:
    QByteArray oldTemp_, oldTmpdir_;
};
}  // namespace

class BatchSpaceTest : public QObject {
    Q_OBJECT

private slots:
    void aLongFileNeedsRoomForItsResultAndOneCopyOfItsAudio();
    void aFullTemporaryFolderFailsTheFileAndSaysSo_data();
    void aFullTemporaryFolderFailsTheFileAndSaysSo();
    void aTemporaryFolderWithoutFreeInodesIsNamed();
};

void BatchSpaceTest::aLongFileNeedsRoomForItsResultAndOneCopyOfItsAudio()
{
    TestEnvironment environment;
    constexpr double Seconds = 60;
    const QString input = environment.Path(QStringLiteral("in/book.mp3"));
    MakeMp3(input, {QString::number(Seconds), QStringLiteral("pinknoise")});
    // The input's size and the decoded audio's, and a tenth more: the room a user would expect
    // a conversion to need, beside the result and in the temporary folder alike.
    const int kilobytes = int((QFileInfo(input).size() + DecodedBytes(Seconds)) * 1.1 / 1024);
    const QString out = environment.Path(QStringLiteral("out/"));
    const QString temp = environment.Path(QStringLiteral("tmp"));
    const SmallDisk outDisk(out, kilobytes);
    const SmallDisk tempDisk(temp, kilobytes);
    if (!outDisk.mounted() || !tempDisk.mounted())
        QSKIP("this process may not mount a tmpfs");
    const TemporaryFolderAt temporaryFolder(temp);

    ListedControls controls;
    controls.bass = 25;
    controls.treble = -5;
    controls.folder = out;
    controls.files = {input};
    QCOMPARE(RunBatch(controls), QStringList{QStringLiteral("Done.")});
    QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("book.mp3")});
}

void BatchSpaceTest::aFullTemporaryFolderFailsTheFileAndSaysSo_data()
{
    QTest::addColumn<QString>("bitrate");
    // What runs out once the tools are staged: "space", "inodes", "writes" (read-only from then
    // on), or nothing, so that there is room for a little, not for sox's copy of the audio.
    QTest::addColumn<QString>("exhausted");
    QTest::addColumn<QString>("where");  // the folder the reason names, inside the private folder
    QTest::addColumn<QString>("reason");  // %1 the folder
    const QString same = QStringLiteral("Same bit rate as input file");
    const QString fixed = QStringLiteral("128 kbps");
    const QString noRoom = QStringLiteral("the temporary folder is full: no room is left in %1 (TEMP or TMPDIR moves it)");
    const QString noInodes = QStringLiteral("the temporary folder is full: no more files can be made in %1, as its file "
                                            "system has no free inodes (TEMP or TMPDIR moves it)");
    // The input's own rate, which the probe reads: a probe that could not write its output must
    // not lower a 320 kbps song to the default 128.
    QTest::newRow("the bit-rate probe's output") << same << "space" << "/run-PID" << noRoom;
    QTest::newRow("sox's copy of the audio") << fixed << "" << "" << noRoom;
    QTest::newRow("the bit-rate probe's output, no inodes") << same << "inodes" << "/run-PID" << noInodes;
    QTest::newRow("sox's copy of the audio, no inodes") << fixed << "inodes" << "" << noInodes;
    QTest::newRow("the bit-rate probe's output, read-only")
        << same << "writes" << "/run-PID"
        << "the temporary folder cannot be written: %1 is read-only or not yours to write (TEMP or TMPDIR moves it)";
}

void BatchSpaceTest::aFullTemporaryFolderFailsTheFileAndSaysSo()
{
    QFETCH(QString, bitrate);
    QFETCH(QString, exhausted);
    QFETCH(QString, where);
    QFETCH(QString, reason);
    TestEnvironment environment;
    const QString folder = environment.Path(QStringLiteral("music/"));
    const QString input = folder + QStringLiteral("song.mp3");
    MakeMp3(input, {QStringLiteral("30"), QStringLiteral("pinknoise")}, 320);
    const QByteArray original = Contents(input);
    const SmallDisk tempDisk(environment.Temp(), 1024, 64);
    if (!tempDisk.mounted())
        QSKIP("this process may not mount a tmpfs");
    // The tools are staged before the disk fills, as the console program stages them for its run.
    const auto tools = std::make_shared<StagedTools>();
    QCOMPARE(tools->Stage(), QString());
    if (exhausted == QStringLiteral("space"))
        FillDisk(environment.Temp());
    else if (exhausted == QStringLiteral("inodes"))
        UseAllInodes(environment.Temp());
    else if (exhausted == QStringLiteral("writes"))
        QCOMPARE(RunTool(QStringLiteral("mount"),
                         {QStringLiteral("-o"), QStringLiteral("remount,ro"), environment.Temp()}),
                 0);

    ListedControls controls;
    controls.bass = 5;
    controls.bitrate = bitrate;
    controls.saveToFolder = false;
    controls.files = {input};
    const QString named = TestEnvironment::PrivateFolderIn(environment.Temp())
                          + QString(where).replace(QStringLiteral("PID"), QString::number(getpid()));
    ConversionRequest request = controls.Request();
    request.tools = tools;
    ScriptedDialogs dialogs;
    BatchJob job(request);
    RunToEnd(job, dialogs);
    QCOMPARE(dialogs.MessageTexts(), QStringList{NotConverted + ListedFile(input, reason.arg(named))});
    QCOMPARE(Contents(input), original);
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("song.mp3")});
}

void BatchSpaceTest::aTemporaryFolderWithoutFreeInodesIsNamed()
{
    TestEnvironment environment;
    const QString input = environment.Path(QStringLiteral("in/song.mp3"));
    MakeMp3(input, {QStringLiteral("1"), QStringLiteral("sine"), QStringLiteral("440")});
    const QString out = environment.Path(QStringLiteral("out"));
    QDir().mkpath(out);
    const SmallDisk tempDisk(environment.Temp(), 1024, 8);
    if (!tempDisk.mounted())
        QSKIP("this process may not mount a tmpfs");
    UseAllInodes(environment.Temp());

    const CliResult result = RunCli({QStringLiteral("--bass"), QStringLiteral("3"), QStringLiteral("--output"), out, input},
                                    environment.Root());
    QCOMPARE(result.err, QStringLiteral("brevanto-cli: The folder %1 cannot hold the program's working files: no more "
                                        "files can be made there, as its file system has no free inodes. Set TEMP to a "
                                        "folder of your own that you can write to.\n")
                             .arg(TestEnvironment::PrivateFolderIn(environment.Temp())));
    QCOMPARE(result.exitCode, 2);
    QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList());
}

QTEST_GUILESS_MAIN(BatchSpaceTest)
#include "tst_batch_space.moc"
