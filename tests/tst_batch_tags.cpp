// SPDX-License-Identifier: GPL-3.0-or-later
#include "AudioCompare.h"
#include "AudioProbe.h"
#include "BatchFixture.h"
#include "ScriptedDialogs.h"
#include "TaggedMp3.h"
#include "TestEnvironment.h"
#include "batch/BatchJob.h"

#include <QRegularExpression>
#include <QTest>

#include <cmath>

// Each slot with a `_data` twin runs once per row that twin adds, and QTest pairs them by name;
// every test builds its own TestEnvironment, so files made in one row never reach the next.
class BatchTagsTest : public QObject {
    Q_OBJECT

private slots:
    void resultKeepsEveryTagOfItsInput_data();
    void resultKeepsEveryTagOfItsInput();
    void framesOfTheOldEncodingGoTheRestStays_data();
    void framesOfTheOldEncodingGoTheRestStays();
    void loudnessTagsGiveTheResultsLoudness_data();
    void loudnessTagsGiveTheResultsLoudness();
    void untaggedInputGivesUntaggedResult();
    void lowEntriesGiveTheirBitRate_data();
    void lowEntriesGiveTheirBitRate();
};

// The mode column picks where the result goes: "folder" writes into out/, while "beside" and "same
// folder" both end with the result at the input's own path, overwriting it.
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
    // The non-ASCII name makes every row also carry such a name through the batch and into the
    // result's path.
    const QString input = inFolder + QStringLiteral("Ünïcødé.mp3");
    MakeMp3(input, {QStringLiteral("1"), QStringLiteral("sine"), QStringLiteral("300")});
    WriteFullTagSet(input, version);
    // Frames, ID3v1 bytes and audio are captured before the batch because in the two in-place rows
    // the output path equals the input path and the input is gone afterwards.
    const QList<QByteArray> frames = RenderedId3v2Frames(input);
    const QByteArray id3v1 = RenderedId3v1(input);
    const QByteArray inputAudio = AudioBytes(input);

    ListedControls controls;
    controls.bass = 5;
    controls.treble = -5;
    // Only "beside" clears saveToFolder; "same folder" keeps it set but points the folder at
    // inFolder, so both reach the input's path by different routes.
    controls.saveToFolder = mode != QStringLiteral("beside");
    controls.folder = mode == QStringLiteral("folder") ? environment.Path(QStringLiteral("out/")) : inFolder;
    controls.files = {input};
    QCOMPARE(RunBatch(controls), QStringList{QStringLiteral("Done.")});
    // For "beside" controls.folder was set to inFolder, so this one expression gives the right
    // output path in every row.
    const QString output = controls.folder + QStringLiteral("Ünïcødé.mp3");
    QVERIFY(!AudioBytes(output).isEmpty());
    // Bass and treble are non-zero, so bytes equal to the input's would mean the audio was never
    // re-encoded.
    QVERIFY(AudioBytes(output) != inputAudio);
    QCOMPARE(Id3v2Version(output), version);
    // Frames are compared as a whole ordered list, so a frame dropped, added, changed or reordered
    // fails the row.
    QCOMPARE(RenderedId3v2Frames(output), frames);
    QCOMPARE(RenderedId3v1(output), id3v1);
}

void BatchTagsTest::framesOfTheOldEncodingGoTheRestStays_data()
{
    QTest::addColumn<int>("version");
    QTest::newRow("ID3v2.3") << 3;
    QTest::newRow("ID3v2.4") << 4;
}

void BatchTagsTest::framesOfTheOldEncodingGoTheRestStays()
{
    QFETCH(int, version);
    TestEnvironment environment;
    const QString input = environment.Path(QStringLiteral("in/song.mp3"));
    MakeMp3(input, {QStringLiteral("1"), QStringLiteral("sine"), QStringLiteral("300")});
    WriteFullTagSet(input, version);
    const QByteArray id3v1 = RenderedId3v1(input);
    // fullSet is counted before the encoding frames go in, so it is the baseline for both size
    // checks that follow.
    const qsizetype fullSet = RenderedId3v2Frames(input).size();
    AddEncodingFrames(input, version);
    // Saving in 2.3 puts some frames in another order: what is kept is compared in the input's order.
    QList<QByteArray> kept = RenderedId3v2Frames(input);
    // AddEncodingFrames must have added four frames; three of them match the filter below and go,
    // leaving fullSet + 1.
    QCOMPARE(kept.size(), fullSet + 4);
    kept.removeIf([](const QByteArray& frame) {
        // toUpper makes the MP3GAIN match case-insensitive, so "mp3gain" or "Mp3Gain" descriptions
        // are caught too.
        return frame.contains("iTunSMPB") || frame.toUpper().contains("MP3GAIN");
    });
    QCOMPARE(kept.size(), fullSet + 1);
    // The input carries two APE items; only CATALOGNUMBER may reach the result.
    QCOMPARE(ApeItems(input).size(), 2);

    ListedControls controls;
    controls.bass = 10;
    controls.folder = environment.Path(QStringLiteral("out/"));
    controls.files = {input};
    QCOMPARE(RunBatch(controls), QStringList{QStringLiteral("Done.")});
    const QString output = controls.folder + QStringLiteral("song.mp3");
    // The timing comment and the gain values are gone; the length now is the result's.
    QList<QByteArray> frames = RenderedId3v2Frames(output);
    QCOMPARE(frames.size(), kept.size());
    // Frames are matched by position, so the result must keep the input's order; only a TLEN frame
    // may differ, and it must.
    for (qsizetype at = 0; at < kept.size(); ++at) {
        if (kept[at].startsWith("TLEN"))
            QVERIFY(frames[at].startsWith("TLEN") && frames[at] != kept[at]);
        else
            QCOMPARE(frames[at], kept[at]);
    }
    QCOMPARE(Id3v2Version(output), version);
    // The length is the song's, as a player that honours the result's info frame plays it.
    QCOMPARE(Id3v2Text(output, "TLEN").toInt(), qRound(FfmpegDecodedSamples(output).size() * 1000.0 / 44100));
    QCOMPARE(RenderedId3v1(output), id3v1);
    QCOMPARE(ApeItems(output), (QMap<QString, QString>{{QStringLiteral("CATALOGNUMBER"), QStringLiteral("BV-0019")}}));
}

// The two rows cross a boost with a cut, upper- with lower-case keys, and ID3v2.3 with ID3v2.4, so
// each form is seen once.
void BatchTagsTest::loudnessTagsGiveTheResultsLoudness_data()
{
    QTest::addColumn<int>("bass");
    QTest::addColumn<int>("treble");
    QTest::addColumn<bool>("lowerCase");
    QTest::addColumn<int>("version");
    QTest::newRow("bass +10, upper-case keys, ID3v2.3") << 10 << 0 << false << 3;
    QTest::newRow("bass -10 treble 6, lower-case keys, ID3v2.4") << -10 << 6 << true << 4;
}

// The tags give the gain to -18 LUFS and the sample peak as ffmpeg measures them in the result,
// in the form the input wrote them; the album's values, which one file cannot give, are gone.
void BatchTagsTest::loudnessTagsGiveTheResultsLoudness()
{
    QFETCH(int, bass);
    QFETCH(int, treble);
    QFETCH(bool, lowerCase);
    QFETCH(int, version);
    TestEnvironment environment;
    const QString input = environment.Path(QStringLiteral("in/song.mp3"));
    // Three seconds of pink noise at 0.4 gives a signal whose loudness and peak ffmpeg can measure
    // steadily.
    MakeMp3(input, {QStringLiteral("3"), QStringLiteral("pinknoise"), QStringLiteral("vol"), QStringLiteral("0.4")});
    WriteFullTagSet(input, version);
    AddLoudnessTags(input, version, lowerCase);
    // In lower-case rows the tag names are looked up in lower case, the form AddLoudnessTags wrote
    // them in.
    const auto key = [&](const char* name) {
        const QString text = QString::fromLatin1(name);
        return lowerCase ? text.toLower() : text;
    };
    const QMap<QString, QString> inputApe = ApeItems(input);
    // Three APE items go in; the result's APE tag below must hold only the two track items.
    QCOMPARE(inputApe.size(), 3);

    ListedControls controls;
    controls.bass = bass;
    controls.treble = treble;
    controls.folder = environment.Path(QStringLiteral("out/"));
    controls.files = {input};
    const QStringList closing = RunBatch(controls);
    // The closing text must explain the dropped album gain; on failure the whole text is printed.
    QVERIFY2(closing.join(u'\n').contains(
                 QStringLiteral("its album gain was dropped: the loudness of a whole album cannot be measured from "
                                "one of its files")),
             qPrintable(closing.join(u'\n')));
    const QString output = controls.folder + QStringLiteral("song.mp3");
    const MeasuredLoudness measured = FfmpegLoudness(output);
    // The expected gain brings the result to -18 LUFS: a result measured at -12.5 LUFS gives -5.5
    // dB.
    const double gain = -18 - measured.lufs;
    qInfo("result: %.2f LUFS, peak %.6f", measured.lufs, measured.peak);

    // gainForm allows an unsigned positive value, signedGainForm demands an explicit + or -, and
    // peakForm wants one digit and six decimals, e.g. "0.412345".
    const QRegularExpression gainForm(QStringLiteral("^-?\\d+\\.\\d\\d dB$"));
    const QRegularExpression signedGainForm(QStringLiteral("^[+-]\\d+\\.\\d\\d dB$"));
    const QRegularExpression peakForm(QStringLiteral("^\\d\\.\\d{6}$"));
    const QString trackGain = UserText(output, key("REPLAYGAIN_TRACK_GAIN"));
    QVERIFY2(gainForm.match(trackGain).hasMatch(), qPrintable(trackGain));
    // section takes the number before " dB"; it must lie within 0.1 dB of the gain worked out from
    // ffmpeg.
    QVERIFY2(std::abs(trackGain.section(u' ', 0, 0).toDouble() - gain) <= 0.1, qPrintable(trackGain));
    const QString trackPeak = UserText(output, key("REPLAYGAIN_TRACK_PEAK"));
    QVERIFY2(peakForm.match(trackPeak).hasMatch(), qPrintable(trackPeak));
    // The peak is held to within 1% of ffmpeg's, a bound relative to the measured peak.
    QVERIFY2(std::abs(trackPeak.toDouble() - measured.peak) <= 0.01 * measured.peak, qPrintable(trackPeak));
    QVERIFY(UserText(output, key("REPLAYGAIN_ALBUM_GAIN")).isEmpty());

    const QMap<QString, double> volumes = Rva2Gains(output);
    // An RVA2 frame with the "track" identification is expected only in ID3v2.4 results; ID3v2.3
    // ones must have none.
    QCOMPARE(volumes.keys(), version == 4 ? QStringList{QStringLiteral("track")} : QStringList());
    // For version 3 the check short-circuits, since no "track" value exists to compare.
    QVERIFY2(version == 3 || std::abs(volumes.value(QStringLiteral("track")) - gain) <= 0.1,
             qPrintable(QString::number(volumes.value(QStringLiteral("track")))));

    // The iTunNORM comment must hold exactly ten space-separated hex fields.
    const QStringList soundCheck = CommentText(output, QStringLiteral("iTunNORM")).split(u' ', Qt::SkipEmptyParts);
    QCOMPARE(soundCheck.size(), 10);
    // Field 0 is v in hex, with gain = -10·log10(v/1000): 0x3E8 (1000) gives 0 dB and 0x2710
    // (10000) gives -10 dB.
    QVERIFY(std::abs(-10 * std::log10(soundCheck[0].toUInt(nullptr, 16) / 1000.0) - gain) <= 0.1);
    // Field 6 holds the peak scaled by 32768: 0x4000 (16384) stands for 0.5.
    QVERIFY(std::abs(soundCheck[6].toUInt(nullptr, 16) / 32768.0 - measured.peak) <= 0.01 * measured.peak);
    QCOMPARE(soundCheck[4], QStringLiteral("00000000"));

    const QMap<QString, QString> ape = ApeItems(output);
    // The APE keys are upper case even in the lower-case rows; the literals here do not go through
    // key().
    QCOMPARE(ape.keys(), (QStringList{QStringLiteral("REPLAYGAIN_TRACK_GAIN"), QStringLiteral("REPLAYGAIN_TRACK_PEAK")}));
    const QString apeGain = ape.value(QStringLiteral("REPLAYGAIN_TRACK_GAIN"));
    QVERIFY2(signedGainForm.match(apeGain).hasMatch(), qPrintable(apeGain));
    QVERIFY2(std::abs(apeGain.section(u' ', 0, 0).toDouble() - gain) <= 0.1, qPrintable(apeGain));
    QVERIFY(std::abs(ape.value(QStringLiteral("REPLAYGAIN_TRACK_PEAK")).toDouble() - measured.peak)
            <= 0.01 * measured.peak);
}

// An input with no tags must give a result with no ID3v2 tag (version 0) and no ID3v1 tag.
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

// Rows pair each input rate with three bit rates: 8 kbps must end at 8000 Hz, 144 kbps at half the
// input rate (22050 or 24000), and 320 kbps at the input rate itself.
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
    // The input is encoded at 128 kbps, so every row's bit rate differs from the input's.
    MakeMp3(input, {QStringLiteral("1"), QStringLiteral("sine"), QStringLiteral("300")}, 128, inputRate);

    ListedControls controls;
    // Both stages, with the two passes of a 25 dB change, so the resampling must come on the last pass only.
    controls.bass = 25;
    controls.treble = 4;
    // The text has the combo's "N kbps" form, e.g. "144 kbps".
    controls.bitrate = QString::number(kbps) + QStringLiteral(" kbps");
    controls.folder = environment.Path(QStringLiteral("out/"));
    controls.files = {input};
    QCOMPARE(RunBatch(controls), QStringList{QStringLiteral("Done.")});
    const QString output = controls.folder + QStringLiteral("song.mp3");
    // Both the chosen bit rate and the sample rate that goes with it must be in the result.
    QCOMPARE(Mp3KilobitRate(output), kbps);
    QCOMPARE(Mp3SampleRate(output), expectedRate);
}

QTEST_GUILESS_MAIN(BatchTagsTest)
#include "tst_batch_tags.moc"
