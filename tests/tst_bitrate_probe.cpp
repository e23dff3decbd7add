// SPDX-License-Identifier: GPL-3.0-or-later
#include "BatchFixture.h"
#include "ScriptedDialogs.h"
#include "TestEnvironment.h"
#include "tools/BitRateProbe.h"
#include "tools/ToolDeployment.h"
#include "platform/PrivateTempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

namespace {
// Probes `input` with the staged ffmpeg of `tools` (or a missing one) and waits for the result;
// the report is gone afterwards.
ProbedBitRate Probe(const QString& input, const QString& ffmpeg)
{
    // The report path sits in the test instance's folder; a report still there after Finished
    // counts as a failure, so the probe must remove it on every outcome, including a missing
    // ffmpeg.
    const QString report = InstanceFolder() + QStringLiteral("/report.txt");
    BitRateProbe probe(ffmpeg, report);
    // A QSignalSpy records only emissions made after it is connected, so it is set up before
    // Start.
    QSignalSpy finished(&probe, &BitRateProbe::Finished);
    probe.Start(input);
    // On a timeout or a left-over report, found carries a text no rate can equal and reportLost is
    // true, so the caller's comparison fails and prints which case it was.
    if (!finished.wait(30000))
        return {QStringLiteral("no end"), true};
    if (QFileInfo::exists(report))
        return {QStringLiteral("report left"), true};
    return probe.Result();
}
}  // namespace

// Slots with a _data twin run once per row added there, and QFETCH reads that row's columns by
// name.
class BitrateProbeTest : public QObject {
    Q_OBJECT

private slots:
    void probeReadsTheRateOfRealFiles_data();
    void probeReadsTheRateOfRealFiles();
    void probeOutputIsParsedLineByLine_data();
    void probeOutputIsParsedLineByLine();
    void unreadableInputGives128();
    void tagTextLikeAnAudioLineGives128();
    void entryTextGivesItsNumberOrTheInputsRate_data();
    void entryTextGivesItsNumberOrTheInputsRate();
};

void BitrateProbeTest::probeReadsTheRateOfRealFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("kbps");
    QTest::newRow("128") << "song.mp3" << 128;
    QTest::newRow("320") << "song.mp3" << 320;
    // Quotes, a $ expansion, backquotes, a newline and a non-ASCII letter: the rate is found only
    // if the path reaches ffmpeg unchanged.
    QTest::newRow("awkward name") << "it's \"$HOME\" `x`\nnew line, ü.mp3" << 64;
}

void BitrateProbeTest::probeReadsTheRateOfRealFiles()
{
    QFETCH(QString, name);
    QFETCH(int, kbps);
    TestEnvironment environment;
    // The folder name adds a dollar sign, a space and ß to every row's path.
    const QString input = environment.Path(QStringLiteral("$dir ß/") + name);
    // The MP3 is encoded at the row's rate, which the probe must then return as its decimal text.
    MakeMp3(input, {QStringLiteral("1"), QStringLiteral("sine"), QStringLiteral("440")}, kbps);
    StagedTools tools;
    // Stage returns an empty string on success; any other text is its error and shows in the
    // failure.
    QCOMPARE(tools.Stage(), QString());
    const ProbedBitRate probed = Probe(input, tools.Ffmpeg());
    QCOMPARE(probed.found, QString::number(kbps));
    // A run that did happen must still remove its report.
    QVERIFY(!probed.reportLost);
}

void BitrateProbeTest::probeOutputIsParsedLineByLine_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("bitrate");
    // The parser keeps the last line containing "Audio:", splits it at each single space and
    // returns the second piece from the end: here "128", the piece before "kb/s".
    QTest::newRow("stream line") << "Input #0, mp3, from 'a.mp3':\n  Stream #0:0: Audio: mp3, 44100 Hz, stereo, fltp, "
                                    "128 kb/s\nAt least one output file must be specified\n"
                                 << "128";
    // Both lines contain "Audio:", so the later line's 32 wins over 320.
    QTest::newRow("last audio line wins") << "  Stream #0:0: Audio: mp3, 44100 Hz, stereo, fltp, 320 kb/s\n"
                                             "  Stream #0:1: Audio: mp3, 22050 Hz, mono, fltp, 32 kb/s\n"
                                          << "32";
    // The metadata line alone would give "1"; the stream line after it replaces it.
    QTest::newRow("metadata line loses to a later stream line")
        << "    comment         : Audio: great 1 2\n  Stream #0:0: Audio: mp3, 48000 Hz, mono, fltp, 96 kb/s\n" << "96";
    // The piece is not checked for being a number, so a line ending in "Hz, stereo" gives "Hz,".
    QTest::newRow("second piece from the end, whatever it is") << "  Stream #0:0: Audio: mp3, 44100 Hz, stereo" << "Hz,";
    // Splitting at every single space turns the double space into an empty piece, and that piece
    // is second from the end.
    QTest::newRow("a run of spaces gives an empty piece") << "Audio: mp3 128  kb/s" << "";
    QTest::newRow("no audio line") << "a.mp3: Invalid data found when processing input\n" << "";
    // The match is case-sensitive, so "audio:" counts as no audio line at all.
    QTest::newRow("case counts") << "  Stream #0:0: audio: mp3, 128 kb/s\n" << "";
}

void BitrateProbeTest::probeOutputIsParsedLineByLine()
{
    QFETCH(QString, output);
    QFETCH(QString, bitrate);
    // BitrateInProbeOutput works on the text alone, so no ffmpeg is needed for these rows.
    QCOMPARE(BitrateInProbeOutput(output), bitrate);
}

void BitrateProbeTest::unreadableInputGives128()
{
    TestEnvironment environment;
    const QString text = environment.Path(QStringLiteral("notes.mp3"));
    WriteFile(text, "just some text, no audio\n");
    // Without ffmpeg the probe cannot run at all, which is not a fact about the input; with it
    // ffmpeg finds no audio line.
    const ProbedBitRate unrun = Probe(text, InstanceFolder() + QStringLiteral("/no-ffmpeg"));
    // An empty found with reportLost set tells an unrun probe apart from a run that found nothing.
    QCOMPARE(unrun.found, QString());
    QVERIFY(unrun.reportLost);
    StagedTools tools;
    QCOMPARE(tools.Stage(), QString());
    const ProbedBitRate probed = Probe(text, tools.Ffmpeg());
    QCOMPARE(probed.found, QString());
    QVERIFY(!probed.reportLost);
    // An empty rate is replaced by 128 before use.
    QCOMPARE(UsableBitrate(probed.found), QStringLiteral("128"));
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
    // -map 0 -map 1 keeps both the audio and the image, -c copy keeps the audio at 96 kbps, and
    // the image stream's title puts "Audio: my cover" on a line printed after the stream line.
    QCOMPARE(RunTool(QStringLiteral("ffmpeg"), {"-nostdin", "-v", "error", "-i", plain, "-i", cover, "-map", "0", "-map",
                                                "1", "-c", "copy", "-metadata:s:v", "title=Audio: my cover", input}),
             0);
    StagedTools tools;
    QCOMPARE(tools.Stage(), QString());
    const ProbedBitRate probed = Probe(input, tools.Ffmpeg());
    // The second piece from the end of "... Audio: my cover" is "my", not the stream's 96.
    QCOMPARE(probed.found, QStringLiteral("my"));
    // A word is no usable rate either, so 128 is used.
    QCOMPARE(UsableBitrate(probed.found), QStringLiteral("128"));
}

void BitrateProbeTest::entryTextGivesItsNumberOrTheInputsRate_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("kbps");  // empty: the input's own rate
    QTest::newRow("64 kbps") << "64 kbps" << "64";
    QTest::newRow("8 kbps") << "8 kbps" << "8";
    // With no number before kbps the entry gives "0", not the input's own rate.
    QTest::newRow("kbps alone") << "kbps" << "0";
    // The number comes back in its shortest form: 12.50 becomes 12.5.
    QTest::newRow("decimal") << "12.50 kbps" << "12.5";
    // An empty kbps keeps the input's own rate; the free text in the next row gets the same.
    QTest::newRow("same rate") << "Same bit rate as input file" << "";
    QTest::newRow("typed text") << "fast please" << "";
}

void BitrateProbeTest::entryTextGivesItsNumberOrTheInputsRate()
{
    QFETCH(QString, entry);
    QFETCH(QString, kbps);
    QCOMPARE(BitrateChoiceOfEntry(entry).kbps, kbps);
}

QTEST_GUILESS_MAIN(BitrateProbeTest)
#include "tst_bitrate_probe.moc"
