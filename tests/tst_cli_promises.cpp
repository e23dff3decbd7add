// SPDX-License-Identifier: GPL-3.0-or-later
// What brevanto-cli promises a user and a script beyond converting: it replaces no original
// unless told to, knows its own earlier results by what they hold, reports a lost summary,
// prints dry-run lines that stand on their own, leaves nothing behind however it ends, says
// what a folder scan left out, and speaks on its command line as GNU tools do.
#include "AudioCompare.h"
#include "CliProcess.h"
#include "ResultChecks.h"
#include "RunningProcesses.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <csignal>

namespace {
QStringList Tone(const QString& seconds, const QString& frequency)
{
    return {seconds, QStringLiteral("sine"), frequency};
}

// The summary of a --json run, each file's object by its input's path.
QMap<QString, QJsonObject> JsonFiles(const CliResult& result, QJsonObject* summary = nullptr)
{
    const QJsonObject object = QJsonDocument::fromJson(result.out.toUtf8()).object();
    if (summary)
        *summary = object;
    QMap<QString, QJsonObject> files;
    for (const QJsonValue& file : object.value(QStringLiteral("files")).toArray())
        files.insert(file.toObject().value(QStringLiteral("path")).toString(), file.toObject());
    return files;
}

// The folders that runs of the program keep in the private folder of `environment`'s TEMP.
QStringList RunFolders(const TestEnvironment& environment)
{
    return QDir(TestEnvironment::PrivateFolderIn(environment.Temp())).entryList({QStringLiteral("run-*")}, QDir::Dirs);
}

// The hidden working files below `folder`.
QStringList WorkingFiles(const QString& folder)
{
    QStringList names;
    for (const QString& name : Tree(folder).keys())
        if (QFileInfo(name).fileName().startsWith(QStringLiteral(".brevanto-")))
            names.append(name);
    return names;
}

// Runs brevanto-cli with its standard output going to `file`; its exit code and standard error.
CliResult RunCliInto(const QString& file, const QStringList& arguments, const QString& workingFolder)
{
    QProcess process;
    process.setWorkingDirectory(workingFolder);
    process.setStandardOutputFile(file, QIODevice::Append);
    process.start(CliProgram(), arguments);
    process.waitForFinished(-1);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, {},
            QString::fromLocal8Bit(process.readAllStandardError())};
}

// Runs brevanto-cli on a terminal of its own (script(1)) with TERM set to `term`; what the
// terminal showed.
QByteArray RunCliOnTerminal(const QStringList& arguments, const QString& workingFolder, const QString& term)
{
    QStringList quoted;
    for (const QString& word : QStringList{CliProgram()} + arguments)
        quoted.append(u'\'' + QString(word).replace(u'\'', QStringLiteral("'\\''")) + u'\'');
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TERM"), term);
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(workingFolder);
    process.start(QStringLiteral("script"), {"-qec", quoted.join(u' '), "/dev/null"});
    process.waitForFinished(-1);
    return process.readAllStandardOutput();
}
}  // namespace

class CliPromisesTest : public QObject {
    Q_OBJECT

private slots:
    void outputFolderOfAnInputIsRefused_data();
    void outputFolderOfAnInputIsRefused();
    void skipExistingKnowsResultsByWhatTheyHold();
    void runsAgainFindTheirEarlierResults();
    void lostStandardOutputFails_data();
    void lostStandardOutputFails();
    void dryRunLinesStandOnTheirOwn_data();
    void dryRunLinesStandOnTheirOwn();
    void everyEndLeavesNothingBehind_data();
    void everyEndLeavesNothingBehind();
    void hiddenFilesLeftOutAreCounted();
    void commandLineMistakesAsGnuToolsSayThem_data();
    void commandLineMistakesAsGnuToolsSayThem();
    void bareCommandPrintsUsage();
    void helpSpeaksInItsOwnWords();
    void jsonNamesEachResult();
    void progressOnATerminal();
};

void CliPromisesTest::outputFolderOfAnInputIsRefused_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("folder");  // as the refusal names it
    QTest::addColumn<QString>("input");
    QTest::newRow("a file in the folder") << QStringList{"--output", "in", "in/a.mp3"} << "/in/" << "/in/a.mp3";
    QTest::newRow("the folder itself") << QStringList{"--output", "in/", "in"} << "/in/" << "/in/a.mp3";
    QTest::newRow("the folder by another path") << QStringList{"--output", "other/../in", "other/b.mp3", "in/a.mp3"}
                                                << "/in/" << "/in/a.mp3";
    QTest::newRow("a folder kept below it") << QStringList{"--keep-folders", "--output", ".", "in"} << "/sub/" << "/in/sub/c.mp3";
}

void CliPromisesTest::outputFolderOfAnInputIsRefused()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, folder);
    QFETCH(QString, input);
    TestEnvironment environment;
    MakeMp3(environment.Path(QStringLiteral("in/a.mp3")), Tone(QStringLiteral("1"), QStringLiteral("200")));
    MakeMp3(environment.Path(QStringLiteral("in/sub/c.mp3")), Tone(QStringLiteral("1"), QStringLiteral("300")));
    MakeMp3(environment.Path(QStringLiteral("other/b.mp3")), Tone(QStringLiteral("1"), QStringLiteral("400")));
    // With --keep-folders the result of in/sub/c.mp3 goes to ./sub/, which is in/sub/ here.
    if (folder == QStringLiteral("/sub/"))
        QVERIFY(QFile::link(environment.Path(QStringLiteral("in/sub")), environment.Root() + QStringLiteral("/sub")));
    const QMap<QString, QByteArray> before = Tree(environment.Root());

    const CliResult result = RunCli(QStringList{"--bass", "4"} + arguments, environment.Root());
    QCOMPARE(result.exitCode, 2);
    QCOMPARE(result.out, QString());
    const QString root = environment.Root();
    QCOMPARE(result.err, QStringLiteral("brevanto-cli: the output folder \"%1\" holds the input \"%2\", which its result "
                                        "would replace; give another folder, or --in-place to replace the originals\n"
                                        "Try 'brevanto-cli --help' for more information.\n")
                             .arg(QDir::cleanPath(root + folder.chopped(1)) + u'/', root + input));
    QCOMPARE(Tree(environment.Root()), before);
}

void CliPromisesTest::skipExistingKnowsResultsByWhatTheyHold()
{
    TestEnvironment environment;
    const QString song = environment.Path(QStringLiteral("in/song.mp3"));
    const QString other = environment.Path(QStringLiteral("in/other.mp3"));
    MakeMp3(song, Tone(QStringLiteral("1"), QStringLiteral("200")));
    MakeMp3(other, Tone(QStringLiteral("1"), QStringLiteral("300")));
    const QString out = environment.Path(QStringLiteral("out/"));
    // Another song of the same name stands in the output folder already.
    MakeMp3(out + QStringLiteral("other.mp3"), Tone(QStringLiteral("1"), QStringLiteral("900")));
    const QByteArray stranger = Contents(out + QStringLiteral("other.mp3"));
    const QStringList arguments{"--json", "--jobs", "1", "--bass", "4", "--skip-existing", "--output", "out", "in"};

    // The stranger is no result of other.mp3: that is converted, beside it.
    CliResult run = RunCli(arguments, environment.Root());
    QCOMPARE(run.exitCode, 0);
    QMap<QString, QJsonObject> files = JsonFiles(run);
    QCOMPARE(files.value(song).value(QStringLiteral("outcome")).toString(), QStringLiteral("converted"));
    QCOMPARE(files.value(other).value(QStringLiteral("outcome")).toString(), QStringLiteral("converted with a problem"));
    QCOMPARE(files.value(other).value(QStringLiteral("result")).toString(), out + QStringLiteral("other1.mp3"));
    QCOMPARE(Contents(out + QStringLiteral("other.mp3")), stranger);
    const QMap<QString, QByteArray> results = Tree(out);
    QCOMPARE(results.keys(), (QStringList{"other.mp3", "other1.mp3", "song.mp3"}));

    // Run again, both results are known, under whatever name they took.
    run = RunCli(arguments, environment.Root());
    QCOMPARE(run.exitCode, 0);
    files = JsonFiles(run);
    QCOMPARE(files.value(song).value(QStringLiteral("outcome")).toString(), QStringLiteral("skipped"));
    QCOMPARE(files.value(song).value(QStringLiteral("reasons")).toArray(),
             QJsonArray{QStringLiteral("its result ") + out + QStringLiteral("song.mp3 already exists")});
    QCOMPARE(files.value(other).value(QStringLiteral("outcome")).toString(), QStringLiteral("skipped"));
    QCOMPARE(files.value(other).value(QStringLiteral("result")).toString(), out + QStringLiteral("other1.mp3"));
    QCOMPARE(Tree(out), results);

    // Other choices make another result.
    run = RunCli(QStringList{"--treble", "2"} + arguments, environment.Root());
    QCOMPARE(JsonFiles(run).value(song).value(QStringLiteral("outcome")).toString(), QStringLiteral("converted with a problem"));
    QCOMPARE(Contents(out + QStringLiteral("song.mp3")), results.value(QStringLiteral("song.mp3")));

    // An input that changed is another song; a result that was changed is no longer the result.
    MakeMp3(song, Tone(QStringLiteral("1"), QStringLiteral("250")));
    WriteFile(out + QStringLiteral("other1.mp3"), "edited by hand\n");
    run = RunCli(arguments, environment.Root());
    QCOMPARE(run.exitCode, 0);
    files = JsonFiles(run);
    QVERIFY2(files.value(song).value(QStringLiteral("outcome")).toString().startsWith(QStringLiteral("converted")), qPrintable(run.out));
    QVERIFY2(files.value(other).value(QStringLiteral("outcome")).toString().startsWith(QStringLiteral("converted")), qPrintable(run.out));
    QCOMPARE(Contents(out + QStringLiteral("song.mp3")), results.value(QStringLiteral("song.mp3")));
    QCOMPARE(Contents(out + QStringLiteral("other1.mp3")), QByteArray("edited by hand\n"));
    QCOMPARE(Contents(out + QStringLiteral("other.mp3")), stranger);
}

void CliPromisesTest::runsAgainFindTheirEarlierResults()
{
    TestEnvironment environment;
    // Two songs of one name from two folders, told apart by their tones.
    const QString first = environment.Path(QStringLiteral("live/song.mp3"));
    const QString second = environment.Path(QStringLiteral("studio/song.mp3"));
    MakeMp3(first, Tone(QStringLiteral("1"), QStringLiteral("200")));
    MakeMp3(second, Tone(QStringLiteral("1"), QStringLiteral("600")));
    const QString out = environment.Path(QStringLiteral("out/"));
    const QStringList arguments{"--json", "--jobs", "2", "--bass", "6", "--output", "out", first, second};

    CliResult run = RunCli(arguments, environment.Root());
    QCOMPARE(run.exitCode, 0);
    QMap<QString, QJsonObject> files = JsonFiles(run);
    QCOMPARE(files.value(first).value(QStringLiteral("result")).toString(), out + QStringLiteral("song.mp3"));
    QCOMPARE(files.value(second).value(QStringLiteral("result")).toString(), out + QStringLiteral("song1.mp3"));
    const QMap<QString, QByteArray> results = Tree(out);
    QCOMPARE(results.keys(), (QStringList{"song.mp3", "song1.mp3"}));

    // Run again, and again in the other order: each result is made again in its own place.
    for (const QStringList& again : {arguments, QStringList(arguments.mid(0, 7)) << second << first}) {
        run = RunCli(again, environment.Root());
        QCOMPARE(run.exitCode, 0);
        files = JsonFiles(run);
        QCOMPARE(files.value(first).value(QStringLiteral("result")).toString(), out + QStringLiteral("song.mp3"));
        QCOMPARE(files.value(second).value(QStringLiteral("result")).toString(), out + QStringLiteral("song1.mp3"));
        QCOMPARE(files.value(first).value(QStringLiteral("outcome")).toString(), QStringLiteral("converted"));
        QCOMPARE(Tree(out), results);
    }
}

void CliPromisesTest::lostStandardOutputFails_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("the JSON summary") << QStringList{"--json", "--bass", "3", "--output", "out", "in/a.mp3"} << 1;
    QTest::newRow("the summary") << QStringList{"--bass", "3", "--output", "out", "in/a.mp3"} << 1;
    QTest::newRow("a dry run") << QStringList{"--dry-run", "--bass", "3", "--output", "out", "in/a.mp3"} << 1;
    QTest::newRow("--help") << QStringList{"--help"} << 1;
    QTest::newRow("--version") << QStringList{"--version"} << 1;
}

void CliPromisesTest::lostStandardOutputFails()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    TestEnvironment environment;
    MakeMp3(environment.Path(QStringLiteral("in/a.mp3")), Tone(QStringLiteral("1"), QStringLiteral("200")));
    QDir().mkpath(environment.Path(QStringLiteral("out")));
    const CliResult result = RunCliInto(QStringLiteral("/dev/full"), arguments, environment.Root());
    QCOMPARE(result.exitCode, exitCode);
    QVERIFY2(result.err.endsWith(QStringLiteral("brevanto-cli: write error: No space left on device\n")), qPrintable(result.err));
}

void CliPromisesTest::dryRunLinesStandOnTheirOwn_data()
{
    QTest::addColumn<bool>("inPlace");
    QTest::newRow("into a folder") << false;
    QTest::newRow("in place") << true;
}

void CliPromisesTest::dryRunLinesStandOnTheirOwn()
{
    QFETCH(bool, inPlace);
    TestEnvironment environment;
    MakeMp3(environment.Path(QStringLiteral("in/it's a $test [1].mp3")), Tone(QStringLiteral("2"), QStringLiteral("100")), 192);
    MakeMp3(environment.Path(QStringLiteral("in/sub/plain.mp3")), Tone(QStringLiteral("1"), QStringLiteral("300")));
    QDir().mkpath(environment.Path(QStringLiteral("out")));
    const QString in = environment.Path(QStringLiteral("in"));
    const QMap<QString, QByteArray> originals = Tree(in);
    const QStringList arguments = QStringList{"--jobs", "1", "--bass", "25", "--treble", "-5"} +
                                  (inPlace ? QStringList{"--in-place"} : QStringList{"--output", "out"}) + QStringList{"in"};

    const CliResult dryRun = RunCli(arguments + QStringList{QStringLiteral("--dry-run")}, environment.Root());
    QCOMPARE(dryRun.err, QString());
    QCOMPARE(dryRun.exitCode, 0);
    QCOMPARE(Tree(environment.Root() + QStringLiteral("/in")), originals);
    QVERIFY(Tree(environment.Path(QStringLiteral("out"))).isEmpty());
    QCOMPARE(RunFolders(environment), QStringList());
    QStringList lines = dryRun.out.split(u'\n');
    QCOMPARE(lines.takeLast(), QString());
    QCOMPARE(lines.size(), 4);
    // No working name and no folder of the program's: the line is the user's to keep.
    QVERIFY2(!dryRun.out.contains(QStringLiteral(".brevanto-")), qPrintable(dryRun.out));
    QVERIFY2(!dryRun.out.contains(TestEnvironment::PrivateFolderIn(environment.Temp())), qPrintable(dryRun.out));

    // Pasted into a shell, each line makes the audio of the result under its final name.
    QStringList finalNames;
    for (qsizetype line = 0; line < lines.size(); line += 2) {
        QVERIFY2(lines.at(line + 1).startsWith(QStringLiteral("# the result is ")), qPrintable(lines.at(line + 1)));
        QString output;
        QCOMPARE(RunTool(QStringLiteral("sh"), {QStringLiteral("-c"), lines.at(line)}, &output), 0);
        const QString named = lines.at(line + 1).mid(16, lines.at(line + 1).indexOf(QStringLiteral("; the program")) - 16);
        QString name;
        QCOMPARE(RunTool(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("printf %s ") + named}, &name), 0);
        QVERIFY2(QFileInfo::exists(name), qPrintable(name));
        finalNames.append(name);
    }
    QMap<QString, QList<float>> pasted;
    for (const QString& name : finalNames)
        pasted.insert(name, DecodedSamples(name));
    // In place, the pasted lines replaced the originals; they are put back for the real run.
    if (inPlace) {
        QCOMPARE(Tree(in).keys(), originals.keys());
        for (auto it = originals.cbegin(); it != originals.cend(); ++it)
            WriteFile(in + u'/' + it.key(), it.value());
    } else {
        QVERIFY(QDir(environment.Path(QStringLiteral("out"))).removeRecursively());
        QDir().mkpath(environment.Path(QStringLiteral("out")));
    }

    const CliResult run = RunCli(arguments, environment.Root());
    QCOMPARE(run.exitCode, 0);
    for (const QString& name : finalNames) {
        // The program's result is the pasted audio behind the info frame's frame of silence.
        const QList<float> converted = DecodedSamples(name);
        const qsizetype frame = converted.size() - pasted.value(name).size();
        QVERIFY2(frame == 1152, qPrintable(name));
        QCOMPARE(converted.sliced(frame), pasted.value(name));
    }
}

void CliPromisesTest::everyEndLeavesNothingBehind_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<bool>("inPlace");
    QTest::newRow("Ctrl-C, in place") << int(SIGINT) << true;
    QTest::newRow("the terminal closing, in place") << int(SIGHUP) << true;
    QTest::newRow("the terminal closing, into a folder") << int(SIGHUP) << false;
    QTest::newRow("kill") << int(SIGTERM) << false;
}

void CliPromisesTest::everyEndLeavesNothingBehind()
{
    QFETCH(int, signalNumber);
    QFETCH(bool, inPlace);
    TestEnvironment environment;
    for (const QString& name : {QStringLiteral("1.mp3"), QStringLiteral("2.mp3"), QStringLiteral("3.mp3")})
        MakeMp3(environment.Path(QStringLiteral("in/") + name), Tone(QStringLiteral("30"), QStringLiteral("100")));
    const QString in = environment.Path(QStringLiteral("in"));
    const QString out = environment.Path(QStringLiteral("out"));
    QDir().mkpath(out);
    const QMap<QString, QByteArray> originals = Tree(in);

    QProcess process;
    process.setWorkingDirectory(environment.Root());
    process.start(CliProgram(), QStringList{"--jobs", "1", "--bass", "25", "--bitrate", "128"} +
                                    (inPlace ? QStringList{"--in-place"} : QStringList{"--output", "out"}) +
                                    QStringList{"in"});
    QVERIFY(process.waitForStarted());
    QByteArray progress = ErrorOutputUntil(process, "[1/3]");
    QVERIFY2(progress.contains("[1/3]"), progress.constData());
    // While sox works on the second file, its working file beside the result.
    QElapsedTimer waiting;
    waiting.start();
    while (WorkingFiles(inPlace ? in : out).isEmpty() && waiting.elapsed() < 20000)
        QTest::qWait(5);
    QVERIFY(!WorkingFiles(inPlace ? in : out).isEmpty());
    QVERIFY(!RunFolders(environment).isEmpty());
    QCOMPARE(::kill(pid_t(process.processId()), signalNumber), 0);
    QVERIFY(process.waitForFinished(20000));
    progress += process.readAllStandardError();

    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 128 + signalNumber);
    QVERIFY2(progress.endsWith("brevanto-cli: interrupted after 1 of 3 files\n"), progress.constData());
    QCOMPARE(WorkingFiles(in), QStringList());
    QCOMPARE(WorkingFiles(out), QStringList());
    QCOMPARE(RunFolders(environment), QStringList());
    QCOMPARE(ProcessesMentioning(in), QStringList());
    const QMap<QString, QByteArray> after = Tree(in);
    QCOMPARE(after.value(QStringLiteral("2.mp3")), originals.value(QStringLiteral("2.mp3")));
    QCOMPARE(after.value(QStringLiteral("3.mp3")), originals.value(QStringLiteral("3.mp3")));

    // A run to its end, and a dry run, leave no folder of theirs either.
    for (const QString& mode : {QStringLiteral("--dry-run"), QStringLiteral("--quiet")}) {
        const CliResult run = RunCli({"--bass", "3", "--bitrate", "32", "--output", "out", mode, "in/1.mp3"}, environment.Root());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(RunFolders(environment), QStringList());
    }
}

void CliPromisesTest::hiddenFilesLeftOutAreCounted()
{
    TestEnvironment environment;
    for (const char* name : {"in/a.mp3", "in/.hidden.mp3", "in/~draft.mp3", "in/sub/.also hidden.mp3", "in/sub/b.mp3"})
        MakeMp3(environment.Path(QLatin1String(name)), Tone(QStringLiteral("1"), QStringLiteral("300")));
    // An editor's backup, listed with --extension '*' alone.
    WriteFile(environment.Path(QStringLiteral("in/notes.txt~")), "old notes\n");
    QDir().mkpath(environment.Path(QStringLiteral("out")));

    CliResult run = RunCli({"--bass", "3", "--bitrate", "32", "--output", "out", "in"}, environment.Root());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QStringLiteral("Converted: 2 of 2, failed: 0, with problems: 0\n"
                                     "skipped 3 hidden files; --all to include them\n"));
    run = RunCli({"--json", "--bass", "3", "--bitrate", "32", "--extension", "*", "--output", "out", "in"}, environment.Root());
    QJsonObject summary;
    JsonFiles(run, &summary);
    QCOMPARE(summary.value(QStringLiteral("hidden")).toInt(), 4);
    run = RunCli({"--dry-run", "--bass", "3", "--bitrate", "32", "--output", "out", "in"}, environment.Root());
    QCOMPARE(run.err, QStringLiteral("brevanto-cli: skipped 3 hidden files; --all to include them\n"));
    QVERIFY(QDir(environment.Path(QStringLiteral("out"))).removeRecursively());
    QDir().mkpath(environment.Path(QStringLiteral("out")));

    run = RunCli({"--all", "--bass", "3", "--bitrate", "32", "--output", "out", "in"}, environment.Root());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QStringLiteral("Converted: 5 of 5, failed: 0, with problems: 0\n"));
    QCOMPARE(Tree(environment.Path(QStringLiteral("out"))).keys(),
             (QStringList{".also hidden.mp3", ".hidden.mp3", "a.mp3", "b.mp3", "~draft.mp3"}));
}

void CliPromisesTest::commandLineMistakesAsGnuToolsSayThem_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("a long option with one dash") << QStringList{"-bass", "3", "--output", "out", "in"}
                                                 << "unrecognized option '-bass' (a long option takes two dashes: '--bass')";
    QTest::newRow("an unknown long option") << QStringList{"--frobnicate", "--bass", "3", "--output", "out", "in"}
                                            << "unrecognized option '--frobnicate'";
    QTest::newRow("an unknown long option with a value") << QStringList{"--colour=red", "--bass", "3", "--output", "out", "in"}
                                                         << "unrecognized option '--colour'";
    QTest::newRow("an unknown short option") << QStringList{"-x", "--bass", "3", "--output", "out", "in"}
                                             << "invalid option -- 'x'";
    QTest::newRow("an unknown one among short ones") << QStringList{"-qz", "--bass", "3", "--output", "out", "in"}
                                                     << "invalid option -- 'z'";
    QTest::newRow("a value missing") << QStringList{"--output", "out", "in", "--bass"}
                                     << "option '--bass' requires an argument";
    QTest::newRow("a short option's value missing") << QStringList{"--bass", "3", "--output", "out", "in", "-j"}
                                                    << "option requires an argument -- 'j'";
    QTest::newRow("a value for a switch") << QStringList{"--dry-run=yes", "--bass", "3", "--output", "out", "in"}
                                          << "option '--dry-run' doesn't allow an argument";
    QTest::newRow("--help-all, which is not offered") << QStringList{"--help-all"} << "unrecognized option '--help-all'";
    QTest::newRow("a file for the output folder") << QStringList{"--bass", "3", "--output", "in/a.mp3", "in"}
                                                  << "the output folder \"in/a.mp3\" is not a folder; --output takes the "
                                                     "folder the results go to";
}

void CliPromisesTest::commandLineMistakesAsGnuToolsSayThem()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    TestEnvironment environment;
    MakeMp3(environment.Path(QStringLiteral("in/a.mp3")), Tone(QStringLiteral("1"), QStringLiteral("300")));
    QDir().mkpath(environment.Path(QStringLiteral("out")));
    const CliResult result = RunCli(arguments, environment.Root());
    QCOMPARE(result.exitCode, 2);
    QCOMPARE(result.out, QString());
    QCOMPARE(result.err, QStringLiteral("brevanto-cli: ") + message + QStringLiteral("\nTry 'brevanto-cli --help' for more information.\n"));

    // The window's program says its mistakes alike, and exits with 2 as well.
    if (!message.startsWith(QStringLiteral("unrecognized option '--")))
        return;
    QProcess window;
    QProcessEnvironment noDisplay = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        noDisplay.remove(QLatin1String(name));
    window.setProcessEnvironment(noDisplay);
    window.start(QStringLiteral(BREVANTO_PROGRAM_DIR "/brevanto"), {arguments.constFirst()});
    QVERIFY(window.waitForFinished(60000));
    QCOMPARE(window.exitCode(), 2);
    QCOMPARE(QString::fromLocal8Bit(window.readAllStandardError()),
             QStringLiteral("brevanto: ") + message + QStringLiteral("\nTry 'brevanto --help' for more information.\n"));
}

void CliPromisesTest::bareCommandPrintsUsage()
{
    TestEnvironment environment;
    const CliResult result = RunCli({}, environment.Root());
    QCOMPARE(result.exitCode, 2);
    QCOMPARE(result.out, QString());
    QCOMPARE(result.err, QStringLiteral("Usage: brevanto-cli [OPTION]... (--output DIR | --in-place) PATH...\n"
                                        "  or:  brevanto-cli --preview [--at SECONDS] [--original] [--bass DB] "
                                        "[--treble DB] FILE\n"
                                        "Try 'brevanto-cli --help' for more information.\n"));
}

void CliPromisesTest::helpSpeaksInItsOwnWords()
{
    TestEnvironment environment;
    const CliResult help = RunCli({QStringLiteral("--help")}, environment.Root());
    QCOMPARE(help.exitCode, 0);
    QVERIFY2(help.out.startsWith(QStringLiteral("Usage: brevanto-cli [OPTION]... (--output DIR | --in-place) PATH...\n")),
             qPrintable(help.out));
    // Qt's stock texts are gone.
    for (const char* stock : {"Displays", "[options]", "commandline"})
        QVERIFY2(!help.out.contains(QLatin1String(stock)), stock);
    for (const char* text : {"Display this help and exit.", "Output version information and exit.", "--all",
                             "Exit status:", "man brevanto-cli"})
        QVERIFY2(help.out.contains(QLatin1String(text)), text);
}

void CliPromisesTest::jsonNamesEachResult()
{
    TestEnvironment environment;
    const QString good = environment.Path(QStringLiteral("in/a.mp3"));
    const QString bad = environment.Path(QStringLiteral("in/b.mp3"));
    MakeMp3(good, Tone(QStringLiteral("1"), QStringLiteral("300")));
    WriteFile(bad, "not audio\n");
    QDir().mkpath(environment.Path(QStringLiteral("out")));
    const CliResult run = RunCli({"--json", "--bass", "3", "--output", "out", "in"}, environment.Root());
    QCOMPARE(run.exitCode, 1);
    const QMap<QString, QJsonObject> files = JsonFiles(run);
    QCOMPARE(files.value(good).value(QStringLiteral("result")).toString(), environment.Path(QStringLiteral("out/a.mp3")));
    QVERIFY(files.value(bad).value(QStringLiteral("result")).isNull());
}

void CliPromisesTest::progressOnATerminal()
{
    TestEnvironment environment;
    for (const char* name : {"in/1.mp3", "in/2.mp3", "in/3.mp3", "in/4.mp3"})
        MakeMp3(environment.Path(QLatin1String(name)), Tone(QStringLiteral("1"), QStringLiteral("300")));
    QDir().mkpath(environment.Path(QStringLiteral("out")));
    const QStringList arguments{"--jobs", "1", "--bass", "3", "--bitrate", "32", "--output", "out", "in"};

    // A terminal that understands escapes gets one line, with the share done and the time left.
    const QByteArray shown = RunCliOnTerminal(arguments, environment.Root(), QStringLiteral("xterm"));
    QVERIFY2(shown.contains("\x1b[K"), shown.constData());
    static const QRegularExpression counter(QStringLiteral("\\[2/4\\] 50% \\d+:\\d\\d left 2\\.mp3"));
    QVERIFY2(QString::fromUtf8(shown).contains(counter), shown.constData());
    QVERIFY2(shown.contains("[4/4] 100% 4.mp3"), shown.constData());

    // A dumb terminal gets plain lines without an escape sequence.
    QVERIFY(QDir(environment.Path(QStringLiteral("out"))).removeRecursively());
    QDir().mkpath(environment.Path(QStringLiteral("out")));
    const QByteArray dumb = RunCliOnTerminal(arguments, environment.Root(), QStringLiteral("dumb"));
    QVERIFY2(!dumb.contains('\x1b'), dumb.constData());
    QVERIFY2(dumb.contains("[2/4] 2.mp3\r\n"), dumb.constData());
}

QTEST_GUILESS_MAIN(CliPromisesTest)
#include "tst_cli_promises.moc"
