// SPDX-License-Identifier: GPL-3.0-or-later
#include "AudioCompare.h"
#include "BatchFixture.h"
#include "TestEnvironment.h"
#include "tools/SoxCommandLine.h"

#include <QDir>
#include <QTest>

#include <utility>

namespace {
// Far enough to find the delay of four generations.
constexpr int LongestDelay = 6000;
// The stretch at the end whose presence in the result is checked: within the input's last 50 ms,
// as much as sox reads of an input without a tag after its audio.
constexpr int EndStretch = 882;  // 20 ms at 44.1 kHz

QString Seconds(double seconds)
{
    return QString::number(seconds, 'f', 3);
}

// One second of music (pink noise and a plucked string, below 12 kHz, well below full scale so
// that no pass has to guard against clipping) ending in a 50 ms tone burst, as a 192 kbps MP3.
void MakeMusicEndingInABurst(const TestEnvironment& environment, const QString& path)
{
    const QString music = environment.Path(QStringLiteral("make/music.wav"));
    const QString burst = environment.Path(QStringLiteral("make/burst.wav"));
    const QStringList format{QStringLiteral("-R"), QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"),
                             QStringLiteral("-c"), QStringLiteral("2")};
    QString output;
    for (const QStringList& arguments :
         {format + QStringList{music, "synth", Seconds(0.95), "pinknoise", "synth", Seconds(0.95), "pluck", "mix", "110",
                               "sinc", "-12k", "vol", "0.1"},
          format + QStringList{burst, "synth", Seconds(0.05), "sine", "1000", "vol", "0.1"},
          QStringList{music, burst, "-C", "192", path}})
        QVERIFY2(RunTool(QStringLiteral("sox"), arguments, &output) == 0, qPrintable(output));
}

// Every pass argument of the setting in order, for example {"bass", "+5", "bass", "+20", "treble", "-5"}.
QStringList AllEffects(int bass, int treble)
{
    QStringList effects;
    for (const auto& [effect, amount] : {std::pair{BassEffect, bass}, std::pair{TrebleEffect, treble}})
        if (amount != 0)
            for (const QStringList& pass : PassArguments(effect, amount))
                effects += pass;
    return effects;
}

// The setting's effects in one sox run on a floating-point WAV of the input as mpg123 decodes it: what the
// batch would give without any MP3 generation.
QList<float> Reference(const TestEnvironment& environment, const QString& input, int bass, int treble)
{
    const QString decoded = environment.Path(QStringLiteral("reference/decoded.wav"));
    const QString reference = environment.Path(QStringLiteral("reference/effects.wav"));
    const QStringList floating{QStringLiteral("-e"), QStringLiteral("floating-point")};
    QString output;
    if (RunTool(QStringLiteral("mpg123"),
                {QStringLiteral("-q"), QStringLiteral("-e"), QStringLiteral("f32"), QStringLiteral("-w"), decoded, input},
                &output)
            != 0
        || RunTool(QStringLiteral("sox"),
                   QStringList{QStringLiteral("-G"), decoded} + floating + QStringList{reference, QStringLiteral("gain")}
                       + AllEffects(bass, treble),
                   &output)
               != 0)
        qFatal("sox could not make the reference: %s", qPrintable(output));
    return DecodedSamples(reference);
}
}  // namespace

class BatchFidelityTest : public QObject {
    Q_OBJECT

private slots:
    void resultHoldsEveryDecodedSampleAndKeepsTheEnd_data();
    void resultHoldsEveryDecodedSampleAndKeepsTheEnd();
    void resultIsAsFaithfulAsOneSoxRun_data();
    void resultIsAsFaithfulAsOneSoxRun();
};

void BatchFidelityTest::resultHoldsEveryDecodedSampleAndKeepsTheEnd_data()
{
    QTest::addColumn<int>("bass");
    QTest::addColumn<int>("treble");
    QTest::addColumn<QString>("mode");  // "folder": an output folder; "beside": in place; "same folder": in place through Option1
    QTest::newRow("one pass, into a folder") << 5 << 0 << "folder";
    QTest::newRow("three passes, into a folder") << 25 << -5 << "folder";
    QTest::newRow("three passes, in place") << 25 << -5 << "beside";
    QTest::newRow("three passes, output folder is the input's") << 25 << -5 << "same folder";
    QTest::newRow("four passes, into a folder") << -40 << 40 << "folder";
}

void BatchFidelityTest::resultHoldsEveryDecodedSampleAndKeepsTheEnd()
{
    QFETCH(int, bass);
    QFETCH(int, treble);
    QFETCH(QString, mode);
    TestEnvironment environment;
    const QString inFolder = environment.Path(QStringLiteral("in/"));
    const QString input = inFolder + QStringLiteral("song.mp3");
    MakeMusicEndingInABurst(environment, input);
    const QList<float> reference = Reference(environment, input, bass, treble);

    ListedControls controls;
    controls.bass = bass;
    controls.treble = treble;
    controls.saveToFolder = mode != QStringLiteral("beside");
    controls.folder = mode == QStringLiteral("folder") ? environment.Path(QStringLiteral("out/")) : inFolder;
    controls.files = {input};
    QCOMPARE(RunBatch(controls), QStringList{QStringLiteral("Done.")});
    QCOMPARE(QDir(controls.folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("song.mp3")});

    // Against the reference rather than the input, so that the filters' own phase shift does not
    // count; as a player that honours the result's info frame decodes it.
    const QList<float> result = FfmpegDecodedSamples(controls.folder + QStringLiteral("song.mp3"));
    const int delay = DelayInSamples(reference, result, LongestDelay);
    const qsizetype end = reference.size();
    const double expectedEnd = LevelDb(reference, end - EndStretch, end);
    const double resultEnd = LevelDb(result, end - EndStretch + delay, end + delay);
    const QString figures = QStringLiteral("delay %1 samples; %2 samples of %3 needed; end at %4 dB, %5 dB expected")
                                .arg(delay)
                                .arg(result.size())
                                .arg(end + delay)
                                .arg(resultEnd)
                                .arg(expectedEnd);
    QVERIFY2(delay == 0 && result.size() == reference.size(), qPrintable(figures));
    QVERIFY2(resultEnd > expectedEnd - 3, qPrintable(figures));
}

void BatchFidelityTest::resultIsAsFaithfulAsOneSoxRun_data()
{
    QTest::addColumn<int>("bass");
    QTest::addColumn<int>("treble");
    QTest::newRow("bass 25, treble -5") << 25 << -5;
    QTest::newRow("bass -40, treble 40") << -40 << 40;
}

void BatchFidelityTest::resultIsAsFaithfulAsOneSoxRun()
{
    QFETCH(int, bass);
    QFETCH(int, treble);
    TestEnvironment environment;
    const QString input = environment.Path(QStringLiteral("in/song.mp3"));
    MakeMusicEndingInABurst(environment, input);
    const QList<float> reference = Reference(environment, input, bass, treble);
    const QString oneRun = environment.Path(QStringLiteral("reference/one run.mp3"));
    QString output;
    QVERIFY2(RunTool(QStringLiteral("sox"),
                     QStringList{QStringLiteral("-G"), input, QStringLiteral("-C"), QStringLiteral("128"), oneRun,
                                 QStringLiteral("gain")}
                         + AllEffects(bass, treble),
                     &output)
                 == 0,
             qPrintable(output));

    ListedControls controls;
    controls.bass = bass;
    controls.treble = treble;
    controls.folder = environment.Path(QStringLiteral("out/"));
    controls.files = {input};
    QCOMPARE(RunBatch(controls), QStringList{QStringLiteral("Done.")});

    const auto signalToError = [&](const QString& path) {
        const QList<float> samples = DecodedSamples(path);
        return SignalToErrorDb(reference, samples, DelayInSamples(reference, samples, LongestDelay));
    };
    const double expected = signalToError(oneRun);
    const double result = signalToError(controls.folder + QStringLiteral("song.mp3"));
    QVERIFY2(result > expected - 0.5,
             qPrintable(QStringLiteral("%1 dB signal to error, %2 dB from one sox run").arg(result).arg(expected)));
}

QTEST_GUILESS_MAIN(BatchFidelityTest)
#include "tst_batch_fidelity.moc"
