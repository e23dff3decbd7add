// SPDX-License-Identifier: GPL-3.0-or-later
#include "BatchFixture.h"
#include "ScriptedDialogs.h"
#include "TestEnvironment.h"
#include "convert/GetBitrate.h"
#include "convert/ToolDeployment.h"
#include "platform/PrivateTempFolder.h"

#include <QDir>
#include <QFile>
#include <QTest>

class BitrateProbeTest : public QObject {
    Q_OBJECT

private slots:
    void probeReadsTheRateOfRealFiles_data();
    void probeReadsTheRateOfRealFiles();
    void probeOutputIsParsedLineByLine_data();
    void probeOutputIsParsedLineByLine();
    void unreadableInputGives128();
    void tagTextLikeAnAudioLineGives128();
    void comboChoiceGivesItsNumberOrProbes_data();
    void comboChoiceGivesItsNumberOrProbes();
};

void BitrateProbeTest::probeReadsTheRateOfRealFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("kbps");
    QTest::newRow("128") << "song.mp3" << 128;
    QTest::newRow("320") << "song.mp3" << 320;
    QTest::newRow("awkward name") << "it's \"$HOME\" `x`\nnew line, ü.mp3" << 64;
}

void BitrateProbeTest::probeReadsTheRateOfRealFiles()
{
    QFETCH(QString, name);
    QFETCH(int, kbps);
    TestEnvironment environment;
    const QString input = environment.Path(QStringLiteral("$dir ß/") + name);
    MakeMp3(input, {QStringLiteral("1"), QStringLiteral("sine"), QStringLiteral("440")}, kbps);
    QCOMPARE(DeployTools(), QString());
    CycleRecord cycles;
    ScriptedDialogs dialogs;
    QCOMPARE(GetBitrateOfMP3(input, dialogs, cycles.Counter()), QString::number(kbps));
    QVERIFY(dialogs.shown.isEmpty());
    QVERIFY(cycles.CountsFromOne());
    QFile out(InstanceFolder() + QStringLiteral("/out.txt"));
    QVERIFY(out.open(QIODevice::ReadOnly));
    QVERIFY(out.readAll().contains("Audio:"));
}

void BitrateProbeTest::probeOutputIsParsedLineByLine_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("bitrate");
    QTest::newRow("stream line") << "Input #0, mp3, from 'a.mp3':\n  Stream #0:0: Audio: mp3, 44100 Hz, stereo, fltp, "
                                    "128 kb/s\nAt least one output file must be specified\n"
                                 << "128";
    QTest::newRow("last audio line wins") << "  Stream #0:0: Audio: mp3, 44100 Hz, stereo, fltp, 320 kb/s\n"
                                             "  Stream #0:1: Audio: mp3, 22050 Hz, mono, fltp, 32 kb/s\n"
                                          << "32";
    QTest::newRow("metadata line loses to a later stream line")
        << "    comment         : Audio: great 1 2\n  Stream #0:0: Audio: mp3, 48000 Hz, mono, fltp, 96 kb/s\n" << "96";
    QTest::newRow("second piece from the end, whatever it is") << "  Stream #0:0: Audio: mp3, 44100 Hz, stereo" << "Hz,";
    QTest::newRow("a run of spaces gives an empty piece") << "Audio: mp3 128  kb/s" << "";
    QTest::newRow("no audio line") << "a.mp3: Invalid data found when processing input\n" << "";
    QTest::newRow("case counts") << "  Stream #0:0: audio: mp3, 128 kb/s\n" << "";
}

void BitrateProbeTest::probeOutputIsParsedLineByLine()
{
    QFETCH(QString, output);
    QFETCH(QString, bitrate);
    QCOMPARE(BitrateInProbeOutput(output), bitrate);
}

void BitrateProbeTest::unreadableInputGives128()
{
    TestEnvironment environment;
    const QString text = environment.Path(QStringLiteral("notes.mp3"));
    WriteFile(text, "just some text, no audio\n");
    ScriptedDialogs dialogs;
    // Without a staged ffmpeg the probe cannot run at all; with one it finds no audio line.
    QCOMPARE(GetBitrateOfMP3(text, dialogs), QStringLiteral("128"));
    QCOMPARE(DeployTools(), QString());
    QCOMPARE(GetBitrateOfMP3(text, dialogs), QStringLiteral("128"));
    QVERIFY(dialogs.shown.isEmpty());
}

void BitrateProbeTest::tagTextLikeAnAudioLineGives128()
{
    // ffmpeg lists a cover's description after the stream line, so it is the last "Audio:" line.
    TestEnvironment environment;
    const QString plain = environment.Path(QStringLiteral("plain.mp3"));
    const QString cover = environment.Path(QStringLiteral("cover.png"));
    const QString input = environment.Path(QStringLiteral("covered.mp3"));
    MakeMp3(plain, {QStringLiteral("1"), QStringLiteral("sine"), QStringLiteral("440")}, 96);
    QCOMPARE(RunTool(QStringLiteral("ffmpeg"), {"-nostdin", "-v", "error", "-f", "lavfi", "-i", "color=c=red:s=8x8",
                                                "-frames:v", "1", cover}),
             0);
    QCOMPARE(RunTool(QStringLiteral("ffmpeg"), {"-nostdin", "-v", "error", "-i", plain, "-i", cover, "-map", "0", "-map",
                                                "1", "-c", "copy", "-metadata:s:v", "title=Audio: my cover", input}),
             0);
    QCOMPARE(DeployTools(), QString());
    ScriptedDialogs dialogs;
    QCOMPARE(GetBitrateOfMP3(input, dialogs), QStringLiteral("128"));
    QFile out(InstanceFolder() + QStringLiteral("/out.txt"));
    QVERIFY(out.open(QIODevice::ReadOnly));
    QCOMPARE(BitrateInProbeOutput(QString::fromUtf8(out.readAll())), QStringLiteral("my"));
}

void BitrateProbeTest::comboChoiceGivesItsNumberOrProbes_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("input");  // "FILE" is a 160 kbps MP3
    QTest::addColumn<QString>("bitrate");
    QTest::addColumn<bool>("probed");
    QTest::newRow("64 kbps") << "64 kbps" << "FILE" << "64" << false;
    QTest::newRow("8 kbps") << "8 kbps" << "" << "8" << false;
    QTest::newRow("kbps alone") << "kbps" << "FILE" << "0" << false;
    QTest::newRow("same rate, existing file") << "Same bit rate as input file" << "FILE" << "160" << true;
    QTest::newRow("same rate, missing file") << "Same bit rate as input file" << "/no/such.mp3" << "128" << false;
    QTest::newRow("same rate, no path") << "Same bit rate as input file" << "" << "128" << false;
}

void BitrateProbeTest::comboChoiceGivesItsNumberOrProbes()
{
    QFETCH(QString, choice);
    QFETCH(QString, input);
    QFETCH(QString, bitrate);
    QFETCH(bool, probed);
    TestEnvironment environment;
    if (input == QStringLiteral("FILE")) {
        input = environment.Path(QStringLiteral("song.mp3"));
        MakeMp3(input, {QStringLiteral("1"), QStringLiteral("sine"), QStringLiteral("440")}, 160);
    }
    QCOMPARE(DeployTools(), QString());
    CycleRecord cycles;
    ScriptedDialogs dialogs;
    QCOMPARE(GetBitrateCombo(choice, input, dialogs, cycles.Counter()), bitrate);
    QCOMPARE(!cycles.cycles.isEmpty(), probed);
    QVERIFY(dialogs.shown.isEmpty());
}

QTEST_GUILESS_MAIN(BitrateProbeTest)
#include "tst_bitrate_probe.moc"
