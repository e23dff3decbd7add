// SPDX-License-Identifier: GPL-3.0-or-later
#include "AudioCompare.h"
#include "AudioProbe.h"
#include "BatchFixture.h"
#include "TestEnvironment.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

#include <cmath>

namespace {
// Samples of the song: not a whole number of frames.
constexpr qint64 SongSamples = 100001;
constexpr int SongRate = 44100;
// Far enough to see a result that starts a frame or the codec's delay late.
constexpr int LongestLag = 1300;
// The song's last 20 ms at 44.1 kHz, which must not turn to silence.
constexpr int EndStretch = 882;

// A WAV of the song: a sweep down to 600 Hz, whose cross-correlation peaks only where the two
// line up, above the bass filter's shift of phase and, at its end, below any bit rate's cut-off.
QString MakeSong(const TestEnvironment& env, int sampleRate = SongRate)
{
    const QString path = env.Path(QStringLiteral("song-%1.wav").arg(sampleRate));
    QString output;
    int code = RunTool(QStringLiteral("sox"),
                       {QStringLiteral("-r"), QString::number(SongRate), QStringLiteral("-c"), QStringLiteral("2"),
                        QStringLiteral("-n"), QStringLiteral("-b"), QStringLiteral("16"), path, QStringLiteral("synth"),
                        QString::number(SongSamples) + u's', QStringLiteral("sine"), QStringLiteral("3000-600"),
                        QStringLiteral("vol"), QStringLiteral("0.5"), QStringLiteral("rate"), QString::number(sampleRate)},
                       &output);
    if (code != 0)
        qFatal("sox could not make the song: %s", qPrintable(output));
    return path;
}

// The song as the encoder that writes its own info frame makes it; tagged, it carries the song's
// length in a TLEN frame and ends in an ID3v1 tag.
QString EncodeWithInfoFrame(const TestEnvironment& env, const QString& wav, bool tagged = false)
{
    const QString path = env.Path(QStringLiteral("in/song.mp3"));
    QStringList arguments{QStringLiteral("--quiet"), QStringLiteral("-b"), QStringLiteral("128"), wav, path};
    if (tagged)
        arguments << QStringLiteral("--tt") << QStringLiteral("Song");
    QString output;
    if (RunTool(QStringLiteral("lame"), arguments, &output) != 0)
        qFatal("lame could not encode the song: %s", qPrintable(output));
    return path;
}

// Converts `input` with bass +6 at `bitrate` into `folder` and returns the result's path.
QString Convert(const QString& input, const QString& bitrate, const QString& folder)
{
    ListedControls controls;
    controls.bass = 6;
    controls.bitrate = bitrate;
    controls.folder = folder;
    controls.files = {input};
    const QStringList messages = RunBatch(controls);
    if (messages != QStringList{QStringLiteral("Done.")})
        qFatal("the batch said: %s", qPrintable(messages.join(u'\n')));
    return folder + FileNameOfPath(input);
}

QJsonObject FirstStream(const QString& path)
{
    QString output;
    RunTool(QStringLiteral("ffprobe"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-of"), QStringLiteral("json"),
             QStringLiteral("-show_streams"), path},
            &output);
    return QJsonDocument::fromJson(output.toUtf8()).object().value(QStringLiteral("streams"))[0].toObject();
}
}  // namespace

class GaplessTest : public QObject {
    Q_OBJECT

private slots:
    void resultHoldsExactlyTheSong_data();
    void resultHoldsExactlyTheSong();
    void inputWithoutInfoFrameKeepsEveryFrame();
    void playersReadTheTimingAsWritten();
};

void GaplessTest::resultHoldsExactlyTheSong_data()
{
    QTest::addColumn<QStringList>("bitrates");  // of each conversion in turn
    QTest::addColumn<bool>("tagged");
    QTest::addColumn<int>("sampleRate");  // of the last result
    QTest::addColumn<int>("kbps");
    const QString own = QStringLiteral("Same bit rate as input file");
    QTest::newRow("128 kbps") << QStringList{"128 kbps"} << true << 44100 << 128;
    QTest::newRow("8 kbps, resampled to 8 kHz") << QStringList{"8 kbps"} << true << 8000 << 8;
    QTest::newRow("128 kbps, the result converted again") << QStringList{"128 kbps", "128 kbps"} << true << 44100 << 128;
    QTest::newRow("8 kbps, the result converted again at its own rate")
        << QStringList{"8 kbps", own} << true << 8000 << 8;
    QTest::newRow("128 kbps, untagged") << QStringList{"128 kbps"} << false << 44100 << 128;
}

void GaplessTest::resultHoldsExactlyTheSong()
{
    QFETCH(QStringList, bitrates);
    QFETCH(bool, tagged);
    QFETCH(int, sampleRate);
    QFETCH(int, kbps);
    TestEnvironment env;
    QString path = EncodeWithInfoFrame(env, MakeSong(env), tagged);
    for (qsizetype conversion = 0; conversion < bitrates.size(); ++conversion)
        path = Convert(path, bitrates[conversion], env.Path(QStringLiteral("out%1/").arg(conversion)));
    // A result's rate is its audio frames', which the probe reads for the second conversion, not
    // the info frame's.
    QCOMPARE(Mp3KilobitRate(path), kbps);

    const QList<float> result = FfmpegDecodedSamples(path);
    const double expected = double(SongSamples) * sampleRate / SongRate;
    QVERIFY2(std::abs(result.size() - expected) < 1,
             qPrintable(QStringLiteral("%1 samples, not %2").arg(result.size()).arg(expected)));
    const QList<float> song = DecodedSamples(MakeSong(env, sampleRate));
    QCOMPARE(DelayInSamples(song, result, LongestLag), 0);
    // The song's end is there also where the input ends right after its last frame.
    const qsizetype end = EndStretch * sampleRate / SongRate;
    const double songEnd = LevelDb(song, song.size() - end, song.size());
    const double resultEnd = LevelDb(result, result.size() - end, result.size());
    QVERIFY2(resultEnd > songEnd - 3, qPrintable(QStringLiteral("the end at %1 dB, not %2 dB").arg(resultEnd).arg(songEnd)));
}

void GaplessTest::inputWithoutInfoFrameKeepsEveryFrame()
{
    TestEnvironment env;
    const QString input = env.Path(QStringLiteral("in/song.mp3"));
    MakeMp3(input, {QStringLiteral("2.3"), QStringLiteral("sine"), QStringLiteral("200-3000")});
    const QList<float> read = FfmpegDecodedSamples(input);

    const QList<float> result = FfmpegDecodedSamples(Convert(input, QStringLiteral("128 kbps"), env.Path(QStringLiteral("out/"))));
    QCOMPARE(result.size(), read.size());
    QCOMPARE(DelayInSamples(read, result, LongestLag), 0);
}

void GaplessTest::playersReadTheTimingAsWritten()
{
    TestEnvironment env;
    const QString result =
        Convert(EncodeWithInfoFrame(env, MakeSong(env)), QStringLiteral("128 kbps"), env.Path(QStringLiteral("out/")));

    // ffprobe counts every audio frame and starts the song after the encoder's and its own delay.
    const QJsonObject stream = FirstStream(result);
    QCOMPARE(stream.value(QStringLiteral("start_time")).toString(), QStringLiteral("0.025057"));
    const QStringList timeBase = stream.value(QStringLiteral("time_base")).toString().split(u'/');
    const qint64 frameSamples = stream.value(QStringLiteral("duration_ts")).toInteger() * SongRate
                                * timeBase.value(0).toLongLong() / timeBase.value(1).toLongLong();
    QCOMPARE(frameSamples % 1152, 0);

    QString output;
    QCOMPARE(RunTool(QStringLiteral("mpg123"), {QStringLiteral("-vvv"), QStringLiteral("-t"), result}, &output), 0);
    const QRegularExpressionMatch timing =
        QRegularExpression(QStringLiteral("Encoder delay = (\\d+); padding = (\\d+)")).match(output);
    QVERIFY2(timing.hasMatch(), qPrintable(output));
    QCOMPARE(timing.captured(1).toLongLong(), 576);
    QCOMPARE(timing.captured(2).toLongLong(), frameSamples - 576 - SongSamples);
    QVERIFY2(output.contains(QStringLiteral("Info: Encoder: LAME")), qPrintable(output));
}

QTEST_GUILESS_MAIN(GaplessTest)
#include "tst_gapless.moc"
