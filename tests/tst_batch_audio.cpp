// SPDX-License-Identifier: GPL-3.0-or-later
#include "AudioProbe.h"
#include "BatchFixture.h"
#include "ScriptedDialogs.h"
#include "TestEnvironment.h"
#include "batch/BatchJob.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <cstdlib>


// Each test converts a real MP3 through RunBatch and checks the result: its bit rate, its sample
// rate, and how far the level of low against high tones moved.
class BatchAudioTest : public QObject {
    Q_OBJECT

private slots:
    void resultCarriesTheChangeAtTheChosenRate_data();
    void resultCarriesTheChangeAtTheChosenRate();
    void lowestRateOnALowSampleRateInput();
    void variableRateInputGetsTheNearestFixedRate();
};

void BatchAudioTest::resultCarriesTheChangeAtTheChosenRate_data()
{
    QTest::addColumn<int>("bass");
    QTest::addColumn<int>("treble");
    QTest::addColumn<QString>("bitrate");
    QTest::addColumn<QString>("mode");  // "folder": an output folder; "beside": in place; "same folder": in place through Option1
    QTest::addColumn<int>("expectedKbps");
    // With an output folder the input stays and the result gets the chosen 128 kbps.
    QTest::newRow("bass 25 into a folder") << 25 << 0 << "128 kbps" << "folder" << 128;
    // In place with the same-rate choice, the 192 kbps input gives back 192 kbps.
    QTest::newRow("bass 5, treble -5, in place, same rate") << 5 << -5 << "Same bit rate as input file" << "beside" << 192;
    // Option1 with the input's folder as output folder ends in place, like "beside".
    QTest::newRow("bass -40, treble 40, output folder is the input's") << -40 << 40 << "96 kbps" << "same folder" << 96;
}

void BatchAudioTest::resultCarriesTheChangeAtTheChosenRate()
{
    QFETCH(int, bass);
    QFETCH(int, treble);
    QFETCH(QString, bitrate);
    QFETCH(QString, mode);
    QFETCH(int, expectedKbps);
    TestEnvironment environment;
    const QString inFolder = environment.Path(QStringLiteral("in/"));
    const QString input = inFolder + QStringLiteral("two tones.mp3");
    // The input is made at 192 kbps, the rate the second row expects back.
    MakeTwoToneMp3(input, 192);
    const QByteArray original = Contents(input);
    // The level of low over high before the change, subtracted from the result's below.
    const double before = LowOverHighDb(input);

    ListedControls controls;
    controls.bass = bass;
    controls.treble = treble;
    controls.bitrate = bitrate;
    controls.saveToFolder = mode != QStringLiteral("beside");
    controls.folder = mode == QStringLiteral("folder") ? environment.Path(QStringLiteral("out/")) : inFolder;
    controls.files = {input};
    QCOMPARE(RunBatch(controls), QStringList{QStringLiteral("Done.")});

    // Both in-place modes replace the input; only "folder" writes a second file.
    const bool inPlace = mode != QStringLiteral("folder");
    const QString output = inPlace ? input : controls.folder + QStringLiteral("two tones.mp3");
    // The folder holds exactly one file, so no working file is left beside the result.
    QCOMPARE(QDir(controls.folder).entryList(QDir::Files), QStringList{QStringLiteral("two tones.mp3")});
    // Only with an output folder must the input keep its bytes.
    if (!inPlace)
        QCOMPARE(Contents(input), original);
    QVERIFY(Contents(output) != original);
    QCOMPARE(Mp3KilobitRate(output), expectedKbps);
    const double change = LowOverHighDb(output) - before;
    // expected is bass minus treble in dB: 25, 10 and -80 for the three rows. The check below
    // wants change / expected between 0.6 and 1.15, so for 25 the low side must gain 15 to 28.75
    // dB; the quotient is positive only when both share a sign, so a cut must show as a cut.
    const double expected = bass - treble;
    // sox's shelving filters and the clipping guard give most, not all, of the set amount.
    QVERIFY2(change / expected > 0.6 && change / expected < 1.15,
             qPrintable(QStringLiteral("low over high moved by %1 dB for %2 dB").arg(change).arg(expected)));
}

void BatchAudioTest::lowestRateOnALowSampleRateInput()
{
    TestEnvironment environment;
    const QString input = environment.Path(QStringLiteral("in/voice.mp3"));
    // The input's sample rate is 16000; the result must keep it while dropping to 8 kbps.
    MakeMp3(input, {QStringLiteral("2"), QStringLiteral("sine"), QStringLiteral("300")}, 32, 16000);
    ListedControls controls;
    controls.bass = 10;
    controls.bitrate = QStringLiteral("8 kbps");
    controls.folder = environment.Path(QStringLiteral("out/"));
    controls.files = {input};
    QCOMPARE(RunBatch(controls), QStringList{QStringLiteral("Done.")});
    QCOMPARE(Mp3KilobitRate(controls.folder + QStringLiteral("voice.mp3")), 8);
    QCOMPARE(Mp3SampleRate(controls.folder + QStringLiteral("voice.mp3")), 16000);
}

void BatchAudioTest::variableRateInputGetsTheNearestFixedRate()
{
    TestEnvironment environment;
    const QString input = environment.Path(QStringLiteral("in/vbr.mp3"));
    // A negative compression makes sox write variable bit rate.
    QCOMPARE(RunTool(QStringLiteral("sox"), {QStringLiteral("-n"), QStringLiteral("-C"), QStringLiteral("-0"), input,
                                             QStringLiteral("synth"), QStringLiteral("2"), QStringLiteral("pinknoise"),
                                             QStringLiteral("vol"), QStringLiteral("0.5")}),
             0);
    // The input's measured rate is the average the fixed result is compared against.
    const int average = Mp3KilobitRate(input);
    ListedControls controls;
    controls.bass = 3;
    controls.bitrate = QStringLiteral("Same bit rate as input file");
    controls.folder = environment.Path(QStringLiteral("out/"));
    controls.files = {input};
    QCOMPARE(RunBatch(controls), QStringList{QStringLiteral("Done.")});
    const int result = Mp3KilobitRate(controls.folder + QStringLiteral("vbr.mp3"));
    // The fixed bit rates of MPEG-1 Layer III, 32 to 320 kbps.
    const QList<int> fixedRates{32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    // The result must be one of them and within 16 kbps of the average: an average of 150 passes
    // with 160 but fails with 128.
    QVERIFY2(fixedRates.contains(result) && std::abs(result - average) <= 16,
             qPrintable(QStringLiteral("%1 kbps for an average of %2").arg(result).arg(average)));
}

QTEST_GUILESS_MAIN(BatchAudioTest)
#include "tst_batch_audio.moc"
