// SPDX-License-Identifier: GPL-3.0-or-later
#include "AudioProbe.h"
#include "TestEnvironment.h"

#include "tools/LowBitrateSampleRate.h"
#include "mp3/Mp3StreamFormat.h"
#include "tools/SoxCommandLine.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

namespace {

// Writes one second of pink noise at half volume as an MP3 at `path`, at 128 kbps with the given
// sample rate and channel count; sox picks the format from the extension, and a nonzero exit fails
// with sox's output.
void MakeInput(const QString& path, int sampleRate, int channels)
{
    QString output;
    const int code = RunTool(QStringLiteral("sox"),
                             {QStringLiteral("-n"), QStringLiteral("-r"), QString::number(sampleRate),
                              QStringLiteral("-c"), QString::number(channels), QStringLiteral("-C"),
                              QStringLiteral("128"), path, QStringLiteral("synth"), QStringLiteral("1"),
                              QStringLiteral("pinknoise"), QStringLiteral("vol"), QStringLiteral("0.5")},
                             &output);
    QVERIFY2(code == 0, qPrintable(output));
}

// A file's sox run for treble +5 as the batch makes it.
QStringList TrebleRun(const TestEnvironment& env, const QString& source, int kbps, std::optional<int> sampleRate,
                      const QString& target)
{
    // Builds the argument list with the batch's own SoxArguments, so the test runs the command the
    // batch would run, with the rate that LowBitrateSampleRate chose.
    return SoxArguments(source, QString::number(kbps), target, EffectChain(0, 5), env.Root(), sampleRate);
}

}  // namespace

class LowBitrateTest : public QObject {
    Q_OBJECT

private slots:
    void resultHasTheChosenBitRate_data();
    void resultHasTheChosenBitRate();
    void resamplingComesAfterTheEffect();
    void unreadableFileHasNoFormat_data();
    void unreadableFileHasNoFormat();
};

void LowBitrateTest::resultHasTheChosenBitRate_data()
{
    QTest::addColumn<int>("inputRate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("kbps");
    QTest::addColumn<int>("expectedKbps");
    QTest::addColumn<int>("expectedRate");

    // Every bit rate the tests try, from 320 down to 8 kbps.
    const QList<int> entries{320, 256, 224, 192, 160, 144, 128, 112, 96, 80, 64, 56, 48, 40, 32, 24, 16, 8};
    for (const int inputRate : {44100, 48000}) {
        for (const int kbps : entries) {
            // For stereo, 24 kbps and below expect 8000 Hz, 144 kbps expects half the input rate
            // (24000 Hz at 48000), and the rest keep the input rate, e.g. 128 kbps at 44100 stays
            // 44100. The bit rate itself is expected to come out unchanged.
            const int expectedRate = kbps <= 24 ? 8000 : kbps == 144 ? inputRate / 2 : inputRate;
            QTest::addRow("%d kbps at %d Hz", kbps, inputRate) << inputRate << 2 << kbps << kbps << expectedRate;
        }
    }
    // LAME keeps more of the band for one channel.
    QTest::newRow("mono 8 kbps at 44100 Hz") << 44100 << 1 << 8 << 8 << 8000;
    QTest::newRow("mono 16 kbps at 44100 Hz") << 44100 << 1 << 16 << 16 << 16000;
    QTest::newRow("mono 24 kbps at 48000 Hz") << 48000 << 1 << 24 << 24 << 16000;
    QTest::newRow("8 kbps at 32000 Hz") << 32000 << 2 << 8 << 8 << 8000;
    // Inputs whose own rate carries the low bit rates stay as they are, and nothing is raised.
    QTest::newRow("8 kbps at 22050 Hz") << 22050 << 2 << 8 << 8 << 22050;
    // At 22050 Hz the result's bit rate tops out at 160, so a choice of 320 comes out as 160 kbps,
    // and the sample rate is still not raised.
    QTest::newRow("320 kbps at 22050 Hz") << 22050 << 2 << 320 << 160 << 22050;
}

void LowBitrateTest::resultHasTheChosenBitRate()
{
    QFETCH(int, inputRate);
    QFETCH(int, channels);
    QFETCH(int, kbps);
    QFETCH(int, expectedKbps);
    QFETCH(int, expectedRate);
    TestEnvironment env;
    const QString input = env.Path(QStringLiteral("in.mp3"));
    const QString result = env.Path(QStringLiteral("out.mp3"));
    MakeInput(input, inputRate, channels);

    const std::optional<Mp3StreamFormat> format = ReadMp3StreamFormat(input);
    // The input's own format is checked first, so any later failure lies in the conversion and not
    // in the sox-made input.
    QVERIFY(format);
    QCOMPARE(format->sampleRate, inputRate);
    QCOMPARE(format->channels, channels);
    // The rate is chosen from what was read from the file, not from the table's inputRate.
    const std::optional<int> sampleRate = LowBitrateSampleRate(kbps, format->sampleRate, format->channels);
    QString output;
    QVERIFY2(RunTool(QStringLiteral("sox"), TrebleRun(env, input, kbps, sampleRate, result), &output) == 0,
             qPrintable(output));

    QCOMPARE(Mp3KilobitRate(result), expectedKbps);
    QCOMPARE(Mp3SampleRate(result), expectedRate);
}

void LowBitrateTest::resamplingComesAfterTheEffect()
{
    TestEnvironment env;
    const QString input = env.Path(QStringLiteral("in.mp3"));
    MakeInput(input, 44100, 2);
    QString output;
    // -V3 makes sox log its effects chain; the exit code is ignored, since only the log is read.
    RunTool(QStringLiteral("sox"),
            QStringList{QStringLiteral("-V3")} + TrebleRun(env, input, 8, 8000, env.Path(QStringLiteral("out.mp3"))),
            &output);

    // sox lists its effects chain as "effects chain: <name> <rate>Hz ..."
    static const QRegularExpression chainEntry(QStringLiteral("effects chain: (\\w+)\\s+(\\d+)Hz"));
    QStringList chain;
    for (auto match = chainEntry.globalMatch(output); match.hasNext();) {
        const QRegularExpressionMatch entry = match.next();
        // Each entry becomes name@rate, e.g. treble@44100, in the order sox lists them.
        chain << entry.captured(1) + u'@' + entry.captured(2);
    }
    const qsizetype treble = chain.indexOf(QStringLiteral("treble@44100"));
    QVERIFY2(treble >= 0, qPrintable(chain.join(u' ')));
    // indexOf gives -1 for a missing entry, so this fails both when no resampling to 8000 Hz is
    // listed and when it comes before treble, which must run at the input's 44100 Hz.
    QVERIFY2(chain.indexOf(QStringLiteral("rate@8000")) > treble, qPrintable(chain.join(u' ')));
}

void LowBitrateTest::unreadableFileHasNoFormat_data()
{
    QTest::addColumn<QByteArray>("content");
    // Empty content means that no file is written at all.
    QTest::newRow("missing") << QByteArray();
    QTest::newRow("not audio") << QByteArray("just some text, no frames\n");
}

void LowBitrateTest::unreadableFileHasNoFormat()
{
    QFETCH(QByteArray, content);
    TestEnvironment env;
    const QString path = env.Path(QStringLiteral("song.mp3"));
    if (!content.isEmpty())
        WriteFile(path, content);
    // A missing file and a file with no MP3 frames must both give no format at all.
    QVERIFY(!ReadMp3StreamFormat(path));
}

QTEST_GUILESS_MAIN(LowBitrateTest)
#include "tst_low_bitrate.moc"
