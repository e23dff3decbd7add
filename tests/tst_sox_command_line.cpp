// SPDX-License-Identifier: GPL-3.0-or-later
#include "BatchFixture.h"
#include "FakeTool.h"
#include "ScriptedDialogs.h"
#include "TestEnvironment.h"
#include "batch/BatchJob.h"
#include "batch/OutputNames.h"
#include "tools/SoxCommandLine.h"

#include <QDir>
#include <QRegularExpression>
#include <QTest>

#include <unistd.h>

namespace {
// The logged runs with the input written "IN" and each working file in `folder` written W1,
// W2, ... in the order they first appear, with its extension (W1.mp3). A working file anywhere
// else, or under a name that a folder scan would list, fails the test.
QList<QStringList> NameWorkingFiles(QList<QStringList> runs, const QString& input, const QString& folder)
{
    // Matches `folder`, the working-file prefix, this process's id, a dash, digits and .mp3. The
    // pattern is anchored, so only a whole argument matches, and the extension is captured.
    const QRegularExpression workingName(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(folder + QStringLiteral(".brevanto-work-") + QString::number(getpid()))
        + QStringLiteral("-\\d+(\\.mp3)")));
    // The order of first appearance decides the number: the first distinct working path becomes
    // W1, the next W2.
    QStringList seen;
    for (QStringList& run : runs)
        for (QString& argument : run) {
            // The rewrite happens in place on `runs`, which was passed by value. An argument equal
            // to the input path becomes IN.
            if (argument == input)
                argument = QStringLiteral("IN");
            else if (const QRegularExpressionMatch match = workingName.match(argument); match.hasMatch()) {
                if (!seen.contains(argument))
                    seen.append(argument);
                // For example, a working path seen first becomes W1.mp3, and each later use of
                // that same path is also written W1.mp3.
                argument = u'W' + QString::number(seen.indexOf(argument) + 1) + match.captured(1);
            }
        }
    return runs;
}
}  // namespace

// Checks the sox argument lists built for effect passes and whole runs, the sox runs the batch
// logs, and the rules for output names.
class SoxCommandLineTest : public QObject {
    Q_OBJECT

private slots:
    void passesSplitTheAmountIntoStepsOfAtMost20dB_data();
    void passesSplitTheAmountIntoStepsOfAtMost20dB();
    void oneRunIsOneArgumentVector();
    void batchRunsSoxWithTheseExactArguments_data();
    void batchRunsSoxWithTheseExactArguments();
    void outputNamesJoinTheFolderTextAsItStands_data();
    void outputNamesJoinTheFolderTextAsItStands();
    void folderTextWithoutSeparatorPrefixesTheNames();
};

void SoxCommandLineTest::passesSplitTheAmountIntoStepsOfAtMost20dB_data()
{
    QTest::addColumn<int>("amount");
    QTest::addColumn<QString>("pass0");
    QTest::addColumn<QString>("pass1");
    // An amount below 20 in size gives one pass. Otherwise the second pass carries ±20 and the
    // first carries the rest: 25 gives +5 then +20, and 40 gives +20 then +20.
    QTest::newRow("1") << 1 << "" << "+1";
    QTest::newRow("15") << 15 << "" << "+15";
    QTest::newRow("19") << 19 << "" << "+19";
    // At exactly 20 the first pass is still written, as +0.
    QTest::newRow("20") << 20 << "+0" << "+20";
    QTest::newRow("25") << 25 << "+5" << "+20";
    QTest::newRow("40") << 40 << "+20" << "+20";
    QTest::newRow("-1") << -1 << "" << "-1";
    QTest::newRow("-15") << -15 << "" << "-15";
    QTest::newRow("-19") << -19 << "" << "-19";
    // For -20 the empty first pass is written as 0, without a sign.
    QTest::newRow("-20") << -20 << "0" << "-20";
    QTest::newRow("-25") << -25 << "-5" << "-20";
    QTest::newRow("-40") << -40 << "-20" << "-20";
}

void SoxCommandLineTest::passesSplitTheAmountIntoStepsOfAtMost20dB()
{
    QFETCH(int, amount);
    QFETCH(QString, pass0);
    QFETCH(QString, pass1);
    const auto expected = [](const QString& pass) {
        // An empty column means that pass has no arguments at all, not an effect of zero.
        return pass.isEmpty() ? QStringList() : QStringList{QStringLiteral("treble"), pass};
    };
    // Index 0 holds the pass that runs first, as the bass +5 before bass +20 in the chain below
    // shows.
    const std::array<QStringList, 2> passes = PassArguments(TrebleEffect, amount);
    QCOMPARE(passes[0], expected(pass0));
    QCOMPARE(passes[1], expected(pass1));
}

void SoxCommandLineTest::oneRunIsOneArgumentVector()
{
    // Bass passes come before treble passes, and an amount of 0 adds nothing for that effect.
    const QStringList effects = EffectChain(25, -5);
    QCOMPARE(effects, (QStringList{"bass", "+5", "bass", "+20", "treble", "-5"}));
    // The bitrate follows -C and comes before the output path. The effects follow a leading gain,
    // and the chain ends with pad 0 1152s.
    QCOMPARE(SoxArguments(QStringLiteral("/m/a b.mp3"), QStringLiteral("8"), QStringLiteral("/m/a b1.mp3"), effects,
                          QStringLiteral("/t/guard dir")),
             (QStringList{"--no-glob", "-G", "--temp", "/t/guard dir", "--ignore-length", "/m/a b.mp3", "-C", "8", "/m/a b1.mp3", "gain",
                          "bass", "+5", "bass", "+20", "treble", "-5", "pad", "0", "1152s"}));
    // With an output rate given, -r and the rate come before the output path, and the pad is
    // written in seconds instead of samples.
    QCOMPARE(SoxArguments(QStringLiteral("/m/a b.mp3"), QStringLiteral("8"), QStringLiteral("/m/a b1.mp3"),
                          EffectChain(0, -40), QStringLiteral("/t"), 22050),
             (QStringList{"--no-glob", "-G", "--temp", "/t", "--ignore-length", "/m/a b.mp3", "-C", "8", "-r", "22050", "/m/a b1.mp3",
                          "gain", "treble", "-20", "treble", "-20", "pad", "0", "0.026123"}));
    // Where the song in the decoded input is known, the run converts the song alone: here one
    // after an info frame's silence and the codec's delay.
    const DecodedSong song{2257, 100001, 44100, 1152};
    QCOMPARE(SoxArguments(QStringLiteral("/m/a.mp3"), QStringLiteral("128"), QStringLiteral("/m/a1.mp3"), EffectChain(6, 0),
                          QStringLiteral("/t"), std::nullopt, song),
             (QStringList{"--no-glob", "-G", "--temp", "/t", "--ignore-length", "/m/a.mp3", "-C", "128", "/m/a1.mp3", "gain", "trim",
                          "2257s", "bass", "+6", "pad", "0", "2304s", "trim", "0", "101153s"}));
    // With the 8000 output rate the extra grows from 1152 to 3176: the pad becomes 3176 + 1152 =
    // 4328 and the length 100001 + 3176 = 103177.
    QCOMPARE(SoxArguments(QStringLiteral("/m/a.mp3"), QStringLiteral("8"), QStringLiteral("/m/a1.mp3"), EffectChain(6, 0),
                          QStringLiteral("/t"), 8000, song),
             (QStringList{"--no-glob", "-G", "--temp", "/t", "--ignore-length", "/m/a.mp3", "-C", "8", "-r", "8000", "/m/a1.mp3", "gain",
                          "trim", "2257s", "bass", "+6", "pad", "0", "4328s", "trim", "0", "103177s"}));
}

void SoxCommandLineTest::batchRunsSoxWithTheseExactArguments_data()
{
    QTest::addColumn<int>("bass");
    QTest::addColumn<int>("treble");
    QTest::addColumn<QString>("bitrate");
    QTest::addColumn<QString>("run");
    // The one run's arguments after "--no-glob --temp GUARD": sox reads the decoder's samples
    // from its standard input, W1.mp3 is the result's working file in the output folder, GUARD
    // the user's private temporary folder. The decoder hands over the song alone, so a frame of
    // silence follows it (at 8 kbps the time of 576 samples at 8 kHz); the headroom's gain comes
    // back at the end as far as the result's peak allows.
    const QString read = QStringLiteral("-t f32 -r 44100 -c 2 - ");
    // Every row uses the same read options and headroom and ends with gain -r. Only the effects,
    // the bitrate and the 8 kbps rate change between rows.
    const QString headroom = QStringLiteral(" gain -h -6.0206 biquad 2 0 0 1 0 0 ");
    QTest::newRow("bass 25") << 25 << 0 << "128 kbps"
                             << read + "-C 128 W1.mp3" + headroom + "bass +5 bass +20 pad 0 1152s gain -r";
    QTest::newRow("bass 5, treble -5") << 5 << -5 << "128 kbps"
                                       << read + "-C 128 W1.mp3" + headroom + "bass +5 treble -5 pad 0 1152s gain -r";
    QTest::newRow("bass -40, treble 40")
        << -40 << 40 << "64 kbps"
        << read + "-C 64 W1.mp3" + headroom + "bass -20 bass -20 treble +20 treble +20 pad 0 1152s gain -r";
    // Treble 20 gives treble +0 then +20, matching the pass-splitting rows.
    QTest::newRow("treble 20") << 0 << 20 << "128 kbps"
                               << read + "-C 128 W1.mp3" + headroom + "treble +0 treble +20 pad 0 1152s gain -r";
    // At 8 kbps, the output gets -r 8000, a rate 8000 effect is added, and the pad grows to 3176s.
    QTest::newRow("treble -20, 8 kbps")
        << 0 << -20 << "8 kbps"
        << read + "-C 8 -r 8000 W1.mp3" + headroom + "treble 0 treble -20 pad 0 3176s rate 8000 gain -r";
    // "Same bit rate as input file" takes the input's 96 kbps, set where the test makes the MP3,
    // and passes it as -C 96.
    QTest::newRow("bass -1, same rate as input")
        << -1 << 0 << "Same bit rate as input file" << read + "-C 96 W1.mp3" + headroom + "bass -1 pad 0 1152s gain -r";
}

void SoxCommandLineTest::batchRunsSoxWithTheseExactArguments()
{
    QFETCH(int, bass);
    QFETCH(int, treble);
    QFETCH(QString, bitrate);
    QFETCH(QString, run);
    TestEnvironment environment;
    const QString input = environment.Path(QStringLiteral("in/song.mp3"));
    MakeMp3(input, {QStringLiteral("1"), QStringLiteral("sine"), QStringLiteral("440")}, 96);
    const QString outFolder = environment.Path(QStringLiteral("out/"));
    // A logging sox script is written to bin, and `path` puts bin first on PATH while it lives.
    // Each run's arguments are recorded in the log.
    const QString log = environment.FencedToolFile(QStringLiteral("sox.log"));
    WriteLoggingSox(environment.Path(QStringLiteral("bin")), log);
    const PathPrepend path(environment.Root() + QStringLiteral("/bin"));

    ListedControls controls;
    controls.bass = bass;
    controls.treble = treble;
    controls.bitrate = bitrate;
    controls.folder = outFolder;
    controls.files = {input};
    const QStringList messages = RunBatch(controls);

    // This is the private temporary folder that the batch passes after --temp.
    const QString guard = TestEnvironment::PrivateFolderIn(environment.Temp());
    // Exactly one sox run is expected. Splitting the row on spaces gives its arguments after
    // --no-glob --temp GUARD.
    QCOMPARE(NameWorkingFiles(LoggedRuns(log), input, outFolder),
             (QList<QStringList>{QStringList{"--no-glob", "--temp", guard} + run.split(u' ')}));
    QCOMPARE(messages, QStringList{QStringLiteral("Done.")});
    // Only song.mp3 is left in the output folder, and no working file remains.
    QCOMPARE(QDir(outFolder).entryList(QDir::Files), QStringList{QStringLiteral("song.mp3")});
}

void SoxCommandLineTest::outputNamesJoinTheFolderTextAsItStands_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("saveToFolder");
    QTest::addColumn<QString>("folderText");
    QTest::addColumn<QString>("output");
    // The folder text and the file name are joined as plain text, so a folder text without a
    // trailing slash becomes a name prefix.
    QTest::newRow("folder text with separator") << "/m/song.mp3" << true << "/out/" << "/out/song.mp3";
    QTest::newRow("folder text without separator") << "/m/song.mp3" << true << "/out" << "/outsong.mp3";
    // Doubled separators collapse to one.
    QTest::newRow("doubled separators") << "/m/song.mp3" << true << "/out//" << "/out/song.mp3";
    // Here the output name is the input's whole name, Track.wav.mp3.
    QTest::newRow("only the last extension goes") << "/m/Track.wav.mp3" << true << "/out/" << "/out/Track.wav.mp3";
    // With saving to a folder off, the result goes beside the input and the folder text is
    // ignored.
    QTest::newRow("beside the original") << "/m/song.mp3" << false << "/out/" << "/m/song.mp3";
    // An input in the root with an empty folder text still gives /song.mp3.
    QTest::newRow("beside an original in the root") << "/song.mp3" << false << "" << "/song.mp3";
}

void SoxCommandLineTest::outputNamesJoinTheFolderTextAsItStands()
{
    QFETCH(QString, input);
    QFETCH(bool, saveToFolder);
    QFETCH(QString, folderText);
    QFETCH(QString, output);
    // ResultFolder chooses the folder from the input and the two settings, and OutputPath then
    // adds the file name.
    QCOMPARE(OutputPath(ResultFolder(input, saveToFolder, folderText), input), output);
}

void SoxCommandLineTest::folderTextWithoutSeparatorPrefixesTheNames()
{
    TestEnvironment environment;
    const QString input = environment.Path(QStringLiteral("in/song.mp3"));
    MakeMp3(input, {QStringLiteral("1"), QStringLiteral("sine"), QStringLiteral("440")});
    const QString log = environment.FencedToolFile(QStringLiteral("sox.log"));
    WriteLoggingSox(environment.Path(QStringLiteral("bin")), log);
    const PathPrepend path(environment.Root() + QStringLiteral("/bin"));
    // The folder text names "out" without a slash. The out folder is created so that a folder of
    // that name exists and can be checked afterwards.
    const QString prefix = environment.Path(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(prefix));

    ListedControls controls;
    controls.bass = 3;
    controls.folder = prefix;
    controls.files = {input};
    QCOMPARE(RunBatch(controls), QStringList{QStringLiteral("Done.")});
    // The working file stands in the folder that holds the results, not in the folder the text names.
    QCOMPARE(NameWorkingFiles(LoggedRuns(log), input, environment.Root() + u'/'),
             (QList<QStringList>{
                 {"--no-glob", "--temp", TestEnvironment::PrivateFolderIn(environment.Temp()), "-t", "f32", "-r", "44100",
                  "-c", "2", "-", "-C", "128", "W1.mp3", "gain", "-h", "-6.0206", "biquad", "2", "0", "0", "1", "0", "0",
                  "bass", "+3", "pad", "0", "1152s", "gain", "-r"}}));
    // The result, outsong.mp3, lies in the parent beside the out folder, and no other out* entry
    // appears there.
    QCOMPARE(QDir(environment.Root()).entryList({QStringLiteral("out*")}, QDir::AllEntries),
             (QStringList{"out", "outsong.mp3"}));
    QCOMPARE(QDir(prefix).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

// Runs the tests with a QCoreApplication, since no widgets are needed.
QTEST_GUILESS_MAIN(SoxCommandLineTest)
#include "tst_sox_command_line.moc"
