// SPDX-License-Identifier: GPL-3.0-or-later
#include "BatchFixture.h"
#include "SmallDisk.h"
#include "TestEnvironment.h"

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
    QTest::addColumn<bool>("filled");  // else the folder has room for a little, not for sox's copy of the audio
    QTest::addColumn<QString>("where");  // the folder the reason names, inside the private folder
    // The input's own rate, which the probe reads: a probe that could not write its output must
    // not lower a 320 kbps song to the default 128.
    QTest::newRow("the bit-rate probe's output") << "Same bit rate as input file" << true << "/run-PID";
    QTest::newRow("sox's copy of the audio") << "128 kbps" << false << "";
}

void BatchSpaceTest::aFullTemporaryFolderFailsTheFileAndSaysSo()
{
    QFETCH(QString, bitrate);
    QFETCH(bool, filled);
    QFETCH(QString, where);
    TestEnvironment environment;
    const QString folder = environment.Path(QStringLiteral("music/"));
    const QString input = folder + QStringLiteral("song.mp3");
    MakeMp3(input, {QStringLiteral("30"), QStringLiteral("pinknoise")}, 320);
    const QByteArray original = Contents(input);
    const SmallDisk tempDisk(environment.Temp(), 1024);
    if (!tempDisk.mounted())
        QSKIP("this process may not mount a tmpfs");
    if (filled)
        FillDisk(environment.Temp());

    ListedControls controls;
    controls.bass = 5;
    controls.bitrate = bitrate;
    controls.saveToFolder = false;
    controls.files = {input};
    const QString named = TestEnvironment::PrivateFolderIn(environment.Temp())
                          + QString(where).replace(QStringLiteral("PID"), QString::number(getpid()));
    QCOMPARE(RunBatch(controls),
             QStringList{NotConverted
                         + ListedFile(input, QStringLiteral("the temporary folder is full: no room is left in ") + named
                                                 + QStringLiteral(" (TEMP or TMPDIR moves it)"))});
    QCOMPARE(Contents(input), original);
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("song.mp3")});
}

QTEST_GUILESS_MAIN(BatchSpaceTest)
#include "tst_batch_space.moc"
