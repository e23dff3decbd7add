#include "AudioProbe.h"
#include "BatchFixture.h"
#include "ScriptedDialogs.h"
#include "TaggedMp3.h"
#include "TestEnvironment.h"
#include "convert/BatchConversion.h"

#include <QTest>

namespace {
const QString Title = QStringLiteral("Brevanto");

struct Batch {
    ListedControls controls;
    RecordingProgress progress;
    ScriptedDialogs dialogs;

    void Run() { BatchConversion(controls, progress, dialogs, Title).PushButton2_Click(); }
};
}  // namespace

class BatchTagsTest : public QObject {
    Q_OBJECT

private slots:
    void resultKeepsEveryTagOfItsInput_data();
    void resultKeepsEveryTagOfItsInput();
    void untaggedInputGivesUntaggedResult();
    void lowEntriesGiveTheirBitRate_data();
    void lowEntriesGiveTheirBitRate();
};

void BatchTagsTest::resultKeepsEveryTagOfItsInput_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("version");
    QTest::newRow("output folder, ID3v2.3") << "folder" << 3;
    QTest::newRow("beside the original, in place, ID3v2.4") << "beside" << 4;
    QTest::newRow("output folder is the input's, in place, ID3v2.3") << "same folder" << 3;
}

void BatchTagsTest::resultKeepsEveryTagOfItsInput()
{
    QFETCH(QString, mode);
    QFETCH(int, version);
    TestEnvironment environment;
    const QString inFolder = environment.Path(QStringLiteral("in/"));
    const QString input = inFolder + QStringLiteral("Ünïcødé.mp3");
    MakeMp3(input, {QStringLiteral("1"), QStringLiteral("sine"), QStringLiteral("300")});
    WriteFullTagSet(input, version);
    const QList<QByteArray> frames = RenderedId3v2Frames(input);
    const QByteArray id3v1 = RenderedId3v1(input);

    Batch batch;
    batch.controls.bass = 5;
    batch.controls.treble = -5;
    batch.controls.saveToFolder = mode != QStringLiteral("beside");
    batch.controls.folder = mode == QStringLiteral("folder") ? environment.Path(QStringLiteral("out/")) : inFolder;
    batch.controls.files = {input};
    batch.Run();

    QCOMPARE(batch.dialogs.MessageTexts(), QStringList{QStringLiteral("Done.")});
    const QString output = batch.controls.folder + QStringLiteral("Ünïcødé.mp3");
    QVERIFY(AudioBytes(output) != AudioBytes(mode == QStringLiteral("folder") ? input : QString()));
    QCOMPARE(Id3v2Version(output), version);
    QCOMPARE(RenderedId3v2Frames(output), frames);
    QCOMPARE(RenderedId3v1(output), id3v1);
}

void BatchTagsTest::untaggedInputGivesUntaggedResult()
{
    TestEnvironment environment;
    const QString input = environment.Path(QStringLiteral("in/plain.mp3"));
    MakeMp3(input, {QStringLiteral("1"), QStringLiteral("sine"), QStringLiteral("300")});
    QVERIFY(RenderedId3v2Frames(input).isEmpty());

    Batch batch;
    batch.controls.bass = 3;
    batch.controls.folder = environment.Path(QStringLiteral("out/"));
    batch.controls.files = {input};
    batch.Run();

    QCOMPARE(batch.dialogs.MessageTexts(), QStringList{QStringLiteral("Done.")});
    const QString output = batch.controls.folder + QStringLiteral("plain.mp3");
    QVERIFY(!AudioBytes(output).isEmpty());
    QCOMPARE(Id3v2Version(output), 0);
    QVERIFY(RenderedId3v1(output).isEmpty());
}

void BatchTagsTest::lowEntriesGiveTheirBitRate_data()
{
    QTest::addColumn<int>("inputRate");
    QTest::addColumn<int>("kbps");
    QTest::addColumn<int>("expectedRate");
    for (const int inputRate : {44100, 48000}) {
        QTest::addRow("8 kbps at %d Hz", inputRate) << inputRate << 8 << 8000;
        QTest::addRow("144 kbps at %d Hz", inputRate) << inputRate << 144 << inputRate / 2;
        QTest::addRow("320 kbps at %d Hz", inputRate) << inputRate << 320 << inputRate;
    }
}

void BatchTagsTest::lowEntriesGiveTheirBitRate()
{
    QFETCH(int, inputRate);
    QFETCH(int, kbps);
    QFETCH(int, expectedRate);
    TestEnvironment environment;
    const QString input = environment.Path(QStringLiteral("in/song.mp3"));
    MakeMp3(input, {QStringLiteral("1"), QStringLiteral("sine"), QStringLiteral("300")}, 128, inputRate);

    Batch batch;
    // Both stages, with the two passes of a 25 dB change, so the resampling must come on the last pass only.
    batch.controls.bass = 25;
    batch.controls.treble = 4;
    batch.controls.bitrate = QString::number(kbps) + QStringLiteral(" kbps");
    batch.controls.folder = environment.Path(QStringLiteral("out/"));
    batch.controls.files = {input};
    batch.Run();

    QCOMPARE(batch.dialogs.MessageTexts(), QStringList{QStringLiteral("Done.")});
    const QString output = batch.controls.folder + QStringLiteral("song.mp3");
    QCOMPARE(Mp3KilobitRate(output), kbps);
    QCOMPARE(Mp3SampleRate(output), expectedRate);
}

QTEST_GUILESS_MAIN(BatchTagsTest)
#include "tst_batch_tags.moc"
