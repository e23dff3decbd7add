// SPDX-License-Identifier: GPL-3.0-or-later
#include "AudioProbe.h"
#include "BatchFixture.h"
#include "ScriptedDialogs.h"
#include "TaggedMp3.h"
#include "TestEnvironment.h"
#include "convert/BatchConversion.h"

#include <QTest>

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
    const QByteArray inputAudio = AudioBytes(input);

    ListedControls controls;
    controls.bass = 5;
    controls.treble = -5;
    controls.saveToFolder = mode != QStringLiteral("beside");
    controls.folder = mode == QStringLiteral("folder") ? environment.Path(QStringLiteral("out/")) : inFolder;
    controls.files = {input};
    QCOMPARE(RunBatch(controls), QStringList{QStringLiteral("Done.")});
    const QString output = controls.folder + QStringLiteral("Ünïcødé.mp3");
    QVERIFY(!AudioBytes(output).isEmpty());
    QVERIFY(AudioBytes(output) != inputAudio);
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

    ListedControls controls;
    controls.bass = 3;
    controls.folder = environment.Path(QStringLiteral("out/"));
    controls.files = {input};
    QCOMPARE(RunBatch(controls), QStringList{QStringLiteral("Done.")});
    const QString output = controls.folder + QStringLiteral("plain.mp3");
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

    ListedControls controls;
    // Both stages, with the two passes of a 25 dB change, so the resampling must come on the last pass only.
    controls.bass = 25;
    controls.treble = 4;
    controls.bitrate = QString::number(kbps) + QStringLiteral(" kbps");
    controls.folder = environment.Path(QStringLiteral("out/"));
    controls.files = {input};
    QCOMPARE(RunBatch(controls), QStringList{QStringLiteral("Done.")});
    const QString output = controls.folder + QStringLiteral("song.mp3");
    QCOMPARE(Mp3KilobitRate(output), kbps);
    QCOMPARE(Mp3SampleRate(output), expectedRate);
}

QTEST_GUILESS_MAIN(BatchTagsTest)
#include "tst_batch_tags.moc"
