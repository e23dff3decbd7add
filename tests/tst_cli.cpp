// SPDX-License-Identifier: GPL-3.0-or-later
#include "AudioCompare.h"
#include "AudioProbe.h"
#include "BatchFixture.h"
#include "CliProcess.h"
#include "FakeTool.h"
#include "FolderTree.h"
#include "RunningProcesses.h"
#include "TestEnvironment.h"
#include "TestWindow.h"
#include "tools/ToolDeployment.h"
#include "platform/ChildFence.h"
#include "platform/CommandLineTexts.h"

#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMap>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSlider>
#include <QStandardPaths>
#include <QRandomGenerator>
#include <QTest>

#include <csignal>

namespace {
// Every file below `folder` with its contents, by path relative to it.
QMap<QString, QByteArray> Tree(const QString& folder)
{
    // Keyed by path relative to `folder`, so two trees compare equal exactly when they hold the
    // same file names with the same bytes, wherever they sit on disk; QMap keeps the keys sorted,
    // so `keys()` comes out in path order.
    QMap<QString, QByteArray> files;
    // Hidden and system files are listed too, so a leftover work file of any kind shows up in a
    // comparison; folders themselves are not entries, so an empty folder left behind does not
    // change the result.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(folder).relativeFilePath(path), Contents(path));
    }
    return files;
}

// The inputs the tests share: three short MP3s of different rates, one in a sub-folder, and
// two files a folder scan leaves out: a backup file, which its summary counts, and a text.
void MakeInputs(const TestEnvironment& environment)
{
    // The three inputs differ in rate and tone, so results made from different inputs cannot be
    // byte-identical by chance.
    MakeMp3(environment.Path(QStringLiteral("in/a.mp3")), {QStringLiteral("2"), QStringLiteral("sine"), QStringLiteral("100")});
    MakeMp3(environment.Path(QStringLiteral("in/b.mp3")), {QStringLiteral("2"), QStringLiteral("sine"), QStringLiteral("3000")}, 96);
    MakeMp3(environment.Path(QStringLiteral("in/sub/c.mp3")), {QStringLiteral("1"), QStringLiteral("sine"), QStringLiteral("440")}, 192);
    // The backup file that a folder scan passes by; the tests that scan "in" expect the summary to
    // count it.
    MakeMp3(environment.Path(QStringLiteral("in/~skip.mp3")), {QStringLiteral("1"), QStringLiteral("sine"), QStringLiteral("440")});
    // Not audio at all; the tests that name it directly expect it to fail with a reason.
    WriteFile(environment.Path(QStringLiteral("in/notes.txt")), "not audio\n");
    // The output folder must exist beforehand, because the program refuses an --output folder that
    // does not exist.
    QDir().mkpath(environment.Path(QStringLiteral("out")));
}

// The progress lines of a run that converted `inputs` cleanly, on a stream that is no terminal.
QString FinishedLines(const QStringList& inputs)
{
    // Builds the numbered lines from the file name alone: inputs {"x/a.mp3", "y/b.mp3"} give
    // "[1/2] a.mp3\n[2/2] b.mp3\n".
    QString lines;
    for (int i = 0; i < inputs.size(); ++i)
        lines += QStringLiteral("[%1/%2] %3\n").arg(i + 1).arg(inputs.size()).arg(QFileInfo(inputs.at(i)).fileName());
    return lines;
}

// The progress lines with their names sorted: files converted at once finish in any order,
// while the count runs from 1 up all the same.
QString WithNamesSorted(const QString& lines)
{
    // Each line is cut at its first space into the count part and the name part, and only the
    // names are sorted before they are paired with the counts again by position.
    QStringList counts;
    QStringList names;
    for (const QString& line : lines.split(u'\n', Qt::SkipEmptyParts)) {
        const qsizetype space = line.indexOf(u' ');
        counts.append(line.left(space));
        names.append(line.mid(space + 1));
    }
    // Example: "[1/2] b.mp3\n[2/2] a.mp3\n" becomes "[1/2] a.mp3\n[2/2] b.mp3\n", which is what
    // FinishedLines gives for the sorted names, so a run that finished in any order compares
    // equal.
    names.sort();
    QString sorted;
    for (qsizetype i = 0; i < counts.size(); ++i)
        sorted += counts.at(i) + u' ' + names.at(i) + u'\n';
    return sorted;
}

// The words a POSIX shell reads from `line`.
QStringList ShellWords(const QString& line)
{
    // The shell parses `line`, so its quotes, escapes and expansions are undone as a paste into a
    // terminal would undo them.
    QProcess shell;
    // printf repeats its format for each argument, so every word comes out followed by one NUL
    // byte; for example, `a 'b c'` prints "a\0b c\0".
    shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("printf '%s\\0' ") + line});
    shell.waitForFinished();
    // Splitting on NUL leaves one empty element after the final terminator: "a\0b c\0" splits into
    // "a", "b c" and "".
    QStringList words = QString::fromUtf8(shell.readAllStandardOutput()).split(QChar(0));
    // Drops that trailing empty element, leaving just the words.
    words.removeLast();
    return words;
}

// What joins a dry run's sox line in place to the move of its output over the original.
const QString MoveOverOriginal = QStringLiteral(" && mv -f -- ");

// `runs` of sox without the clipping guard's folder, and with the name sox writes (the word
// before its first effect) replaced by "OUTPUT".
QList<QStringList> WithoutOutputAndTemp(QList<QStringList> runs)
{
    // `runs` is taken by value, so the caller's lists stay as they were.
    for (QStringList& run : runs) {
        // The word after "--temp" names a folder of the run's own, so both words are dropped
        // together; a run without "--temp" is left as it is.
        const qsizetype temp = run.indexOf(QStringLiteral("--temp"));
        if (temp >= 0)
            run.remove(temp, 2);
        // Looked up after the removal, so the index is right for the shortened list; a "gain" at
        // index 0 has no word before it, and -1 means there is no effect, so both are skipped.
        const qsizetype gain = run.indexOf(QStringLiteral("gain"));
        // Example: {sox, in.mp3, --temp, D, work.mp3, gain, …} becomes {sox, in.mp3, OUTPUT, gain,
        // …}.
        if (gain > 0)
            run[gain - 1] = QStringLiteral("OUTPUT");
    }
    return runs;
}

// The summary's line for the backup file that MakeInputs puts in the folder "in".
const QString HiddenNote = QStringLiteral("skipped 1 hidden file; --all to include them\n");

// The system environment with the display variables and the platform override removed, so the
// program under test has no display to connect to and no platform plugin named for it.
QProcessEnvironment WithoutDisplay()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& name : {QStringLiteral("DISPLAY"), QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("QT_QPA_PLATFORM")})
        environment.remove(name);
    return environment;
}

// Converts `files` in the real window, its controls set to the choices given, and returns the
// texts of the message boxes it showed.
QStringList ConvertInTheWindow(const QStringList& files, int bass, int treble, const QString& bitrate, bool inPlace,
                               const QString& folder)
{
    // Drives the window through its controls, found by their object names, as a user would before
    // pressing its button.
    TestWindow window;
    window.Start();
    window.Find<QSlider>(QStringLiteral("Slider1"))->setValue(bass);
    window.Find<QSlider>(QStringLiteral("Slider2"))->setValue(treble);
    auto* combo = window.Find<QComboBox>(QStringLiteral("Combo1"));
    // The choice is found by its label; a label that is not in the list gives -1, which leaves the
    // box with no current choice.
    combo->setCurrentIndex(combo->findText(bitrate));
    // "Option2" is the in-place choice here and "Option1" the output-folder choice.
    window.Find<QRadioButton>(inPlace ? QStringLiteral("Option2") : QStringLiteral("Option1"))->setChecked(true);
    window.Find<QLineEdit>(QStringLiteral("Text1"))->setText(folder);
    for (const QString& file : files)
        window.Find<FileListView>(QStringLiteral("ListView1"))->Append(file);
    // Messages recorded before the click are cleared, so only the boxes shown by this batch are
    // returned.
    window.dialogs.shown.clear();
    window.Find<QPushButton>(QStringLiteral("PushButton2"))->click();
    // A batch that does not end yields a single text that the callers' comparison with {"Done."}
    // prints in its failure.
    if (!window.WaitForBatchEnd())
        return {QStringLiteral("the batch did not end")};
    return window.dialogs.MessageTexts();
}
}  // namespace

// Each private slot is one test case; a slot ending in _data supplies the named rows that QTest
// feeds, one at a time, to the slot of the same name without that suffix.
class CliTest : public QObject {
    Q_OBJECT

private slots:
    void usageErrorsSayWhatIsWrong_data();
    void usageErrorsSayWhatIsWrong();
    void convertsAsTheWindowDoes_data();
    void convertsAsTheWindowDoes();
    void badFileFailsWithItsReason();
    void dryRunPrintsWhatRunsAndWritesNothing_data();
    void dryRunPrintsWhatRunsAndWritesNothing();
    void dryRunTellsOfAFileWithoutABitRate();
    void interruptLeavesInputsUntouched_data();
    void interruptLeavesInputsUntouched();
    void missingToolsGetTheWindowsMessage();
    void runsWithoutDisplayOrDisplayLibraries();
    void keepFoldersMirrorsEachFolderGiven();
    void skipExistingLeavesFinishedResults();
    void jsonSummaryNamesEveryFile();
};

void CliTest::usageErrorsSayWhatIsWrong_data()
{
    // Each row pairs the arguments with the message expected after the program's name prefix on
    // standard error.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    // A relative path, resolved against the working folder the test runs the program in.
    const QString file = QStringLiteral("in/a.mp3");
    QTest::newRow("no destination") << QStringList{"--bass", "3", file}
                                    << "say where the results go: --output DIR, or --in-place to replace the originals";
    QTest::newRow("both destinations") << QStringList{"--bass", "3", "--output", "out", "--in-place", file}
                                       << "--output and --in-place exclude each other; give one of them";
    QTest::newRow("bass above 40") << QStringList{"--bass", "41", "--output", "out", file}
                                   << "--bass takes a whole number of decibels from -40 to 40, not \"41\"";
    QTest::newRow("treble not a number") << QStringList{"--treble", "3dB", "--output", "out", file}
                                         << "--treble takes a whole number of decibels from -40 to 40, not \"3dB\"";
    QTest::newRow("both at 0") << QStringList{"--bass", "0", "--treble", "0", "--output", "out", file}
                               << "--bass and --treble are both 0, so there is nothing to change";
    QTest::newRow("bit rate not in the list")
        << QStringList{"--bass", "3", "--bitrate", "100", "--output", "out", file}
        << "--bitrate takes same, 320, 256, 224, 192, 160, 144, 128, 112, 96, 80, 64, 56, 48, 40, 32, 24, 16, 8, "
           "not \"100\"";
    // "gone" is never created, while MakeInputs does create "out".
    QTest::newRow("missing output folder") << QStringList{"--bass", "3", "--output", "gone", file}
                                           << "the output folder \"gone\" does not exist";
    QTest::newRow("no paths") << QStringList{"--bass", "3", "--output", "out"}
                              << "name the files or folders to convert, or give --files-from";
    QTest::newRow("-0 without a list") << QStringList{"--bass", "3", "--output", "out", "-0", file}
                                       << "-0 separates the list of --files-from, which is not given";
    // The text after the colon is the system's error text for a file that does not exist.
    QTest::newRow("unreadable list") << QStringList{"--bass", "3", "--output", "out", "--files-from", "gone.txt"}
                                     << "the list of files \"gone.txt\" cannot be read: No such file or directory";
    // An empty string given as a separate argument, which is different from leaving out
    // --extension.
    QTest::newRow("empty extension") << QStringList{"--bass", "3", "--output", "out", "--extension", "", "in"}
                                     << "--extension needs an extension, or * for every file";
    QTest::newRow("no jobs") << QStringList{"--bass", "3", "--jobs", "0", "--output", "out", file}
                             << "--jobs takes a whole number of files from 1 up, not \"0\"";
    QTest::newRow("unknown option") << QStringList{"--bass", "3", "--output", "out", "--bogus", file}
                                    << "unrecognized option '--bogus'";
    // Checks that the hidden option that QCommandLineParser can offer is not accepted.
    QTest::newRow("--help-all, which is not offered") << QStringList{"--help-all"} << "unrecognized option '--help-all'";
    QTest::newRow("kept folders in place") << QStringList{"--bass", "3", "--in-place", "--keep-folders", file}
                                           << "--keep-folders needs --output DIR, not --in-place";
    QTest::newRow("skipping in place") << QStringList{"--bass", "3", "--in-place", "--skip-existing", file}
                                       << "--skip-existing needs --output DIR, not --in-place";
    QTest::newRow("JSON of a dry run") << QStringList{"--bass", "3", "--output", "out", "--dry-run", "--json", file}
                                       << "--json and --dry-run exclude each other; a dry run prints command lines";
    QTest::newRow("no Trash into a folder") << QStringList{"--bass", "3", "--output", "out", "--no-trash", file}
                                            << "--no-trash needs --in-place, where originals are replaced";
    QTest::newRow("undo of two batches") << QStringList{"--undo", "one", "two"}
                                         << "--undo takes one batch id at most, as --list-batches shows them";
    QTest::newRow("undo and list") << QStringList{"--undo", "--list-batches"}
                                   << "--undo and --list-batches exclude each other; give one of them";
    QTest::newRow("list with paths") << QStringList{"--list-batches", file}
                                     << "--list-batches takes no files or folders";
}

void CliTest::usageErrorsSayWhatIsWrong()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    // The whole environment is set up as for a real conversion, so a usage error cannot pass just
    // because there is nothing on disk to touch.
    TestEnvironment environment;
    MakeInputs(environment);
    // The snapshot covers the whole root, so an output written anywhere at all would fail the
    // final comparison.
    const QMap<QString, QByteArray> before = Tree(environment.Root());

    const CliResult result = RunCli(arguments, environment.Root());
    // Exit code 2 is kept for usage errors, apart from 1, which the other tests expect when a file
    // fails.
    QCOMPARE(result.exitCode, 2);
    QCOMPARE(result.err, QStringLiteral("brevanto-cli: ") + message +
                             QStringLiteral("\nTry 'brevanto-cli --help' for more information.\n"));
    // Nothing may reach standard output; the error and the hint to --help both go to standard
    // error.
    QCOMPARE(result.out, QString());
    QCOMPARE(Tree(environment.Root()), before);
}

void CliTest::convertsAsTheWindowDoes_data()
{
    // Each row gives the program's arguments and the same choices as the window needs them, so
    // both can convert the same inputs and have their results compared byte for byte.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("standardInput");
    QTest::addColumn<QByteArray>("listFile");  // written to "list" when not empty
    QTest::addColumn<QStringList>("inputs");   // in the order they are converted
    QTest::addColumn<int>("bass");
    QTest::addColumn<int>("treble");
    // Holds the label of the window's bit-rate list, not the command-line value: "64" on the
    // command line matches "64 kbps" here, and leaving the option out matches "Same bit rate as
    // input file".
    QTest::addColumn<QString>("bitrate");
    QTest::addColumn<bool>("inPlace");
    QTest::newRow("one file to a folder at 64 kbps")
        << QStringList{"--bass", "6", "--bitrate", "64", "--output", "out", "in/a.mp3"} << QByteArray() << QByteArray()
        << QStringList{"in/a.mp3"} << 6 << 0 << "64 kbps" << false;
    // The trailing slash in "out/" must be accepted as the same folder.
    QTest::newRow("two files at their own rate, in the order given")
        << QStringList{"--treble", "-8", "--output", "out/", "in/b.mp3", "in/sub/c.mp3"} << QByteArray() << QByteArray()
        << QStringList{"in/b.mp3", "in/sub/c.mp3"} << 0 << -8 << "Same bit rate as input file" << false;
    // The folder scan takes the three MP3s, sub-folder included, and leaves out "~skip.mp3" and
    // "notes.txt"; the order here is the order of the scan.
    QTest::newRow("a folder scanned as the window scans it, three at once")
        << QStringList{"--bass", "25", "--treble", "4", "--bitrate", "128", "--jobs", "3", "--output", "out", "in"} << QByteArray()
        << QByteArray() << QStringList{"in/a.mp3", "in/b.mp3", "in/sub/c.mp3"} << 25 << 4 << "128 kbps" << false;
    // "-" as the list name reads the list from standard input, here c before a, and that order is
    // kept.
    QTest::newRow("files from standard input")
        << QStringList{"--bass", "-6", "--output", "out", "--files-from", "-"} << QByteArray("in/sub/c.mp3\nin/a.mp3\n")
        << QByteArray() << QStringList{"in/sub/c.mp3", "in/a.mp3"} << -6 << 0 << "Same bit rate as input file" << false;
    // The length is given because the list holds NUL bytes that would end a plain C string:
    // "in/sub/c.mp3" has 12 characters and "in/a.mp3" has 8, and each is followed by one NUL, so
    // 13 + 9 = 22; the paths on the command line come before those of the list, so b is converted
    // first.
    QTest::newRow("a NUL-separated list after the paths given")
        << QStringList{"--bass", "3", "--bitrate", "32", "--output", "out", "-0", "--files-from", "list", "in/b.mp3"}
        << QByteArray() << QByteArray("in/sub/c.mp3\0in/a.mp3\0", 22) << QStringList{"in/b.mp3", "in/sub/c.mp3", "in/a.mp3"}
        << 3 << 0 << "32 kbps" << false;
    // "-j" is the short form of --jobs.
    QTest::newRow("in place, one at a time")
        << QStringList{"--bass", "10", "--treble", "-3", "-j", "1", "--in-place", "in/a.mp3", "in/sub/c.mp3"} << QByteArray()
        << QByteArray() << QStringList{"in/a.mp3", "in/sub/c.mp3"} << 10 << -3 << "Same bit rate as input file" << true;
}

void CliTest::convertsAsTheWindowDoes()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, standardInput);
    QFETCH(QByteArray, listFile);
    QFETCH(QStringList, inputs);
    QFETCH(int, bass);
    QFETCH(int, treble);
    QFETCH(QString, bitrate);
    QFETCH(bool, inPlace);
    TestEnvironment environment;
    MakeInputs(environment);
    const QDir root(environment.Root());
    // An empty listFile column means that the row reads no list file, so none is written.
    if (!listFile.isEmpty())
        WriteFile(root.filePath(QStringLiteral("list")), listFile);
    QStringList inputPaths;
    for (const QString& input : inputs)
        inputPaths.append(root.filePath(input));
    // The window converts copies of the inputs with the same choices.
    QVERIFY(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), root.filePath(QStringLiteral("in")),
                                                     root.filePath(QStringLiteral("engine-in"))}) == 0);
    // Taken before the run, so that the in-place branch can check each input was replaced and the
    // other branch that none was.
    const QMap<QString, QByteArray> originals = Tree(root.filePath(QStringLiteral("in")));

    const CliResult result = RunCli(arguments, environment.Root(), standardInput);
    // Both sides have their names sorted, since files converted at once may finish in any order
    // while the counts still run from 1 up.
    QCOMPARE(WithNamesSorted(result.err), WithNamesSorted(FinishedLines(inputPaths)));
    // A folder scan passes the backup file by, and says so.
    const QString hidden = arguments.constLast() == QStringLiteral("in") ? HiddenNote : QString();
    // Both placeholders take the same number, so "%1 of %1" reads, for example, "3 of 3".
    QCOMPARE(result.out, QStringLiteral("Converted: %1 of %1, failed: 0, with problems: 0\n").arg(inputPaths.size()) + hidden);
    QCOMPARE(result.exitCode, 0);

    QStringList copies;
    // Maps each input to its copy: "root/in/sub/c.mp3" becomes "root/engine-in/sub/c.mp3".
    for (const QString& path : inputPaths)
        copies.append(root.filePath(QStringLiteral("engine-") + root.relativeFilePath(path)));
    // The window is given the same choices; a clean batch shows "Done." as its only message.
    QCOMPARE(ConvertInTheWindow(copies, bass, treble, bitrate, inPlace, environment.Path(QStringLiteral("engine-out/"))),
             QStringList{QStringLiteral("Done.")});

    if (inPlace) {
        const QMap<QString, QByteArray> converted = Tree(root.filePath(QStringLiteral("in")));
        // The same names before and after, so no work file is left beside the replaced inputs.
        QCOMPARE(converted.keys(), originals.keys());
        // Every file in the folder, including the inputs that were not converted, must be
        // byte-identical to the folder the window worked on.
        QCOMPARE(converted, Tree(root.filePath(QStringLiteral("engine-in"))));
        for (const QString& path : inputPaths) {
            const QString relative = QDir(root.filePath(QStringLiteral("in"))).relativeFilePath(path);
            // Each input must have changed, so equal trees cannot come from two runs that both did
            // nothing.
            QVERIFY2(converted.value(relative) != originals.value(relative), qPrintable(relative));
        }
    } else {
        QCOMPARE(Tree(root.filePath(QStringLiteral("in"))), originals);
        const QMap<QString, QByteArray> results = Tree(root.filePath(QStringLiteral("out")));
        // One result per input, even though c.mp3 comes from a sub-folder, so the results land
        // directly in the output folder.
        QCOMPARE(results.size(), inputPaths.size());
        QCOMPARE(results, Tree(root.filePath(QStringLiteral("engine-out"))));
    }
}

void CliTest::badFileFailsWithItsReason()
{
    TestEnvironment environment;
    MakeInputs(environment);
    const QString good = environment.Path(QStringLiteral("in/a.mp3"));
    const QString bad = environment.Path(QStringLiteral("in/notes.txt"));

    // The reason is the one the window gives for the same file.
    ListedControls controls;
    controls.bass = 4;
    controls.folder = environment.Path(QStringLiteral("engine-out/"));
    controls.files = {bad};
    const QStringList messages = RunBatch(controls);
    const QString reason = QStringLiteral("not an MP3 file");
    QCOMPARE(messages, QStringList{QStringLiteral("0 of 1 file was converted.\n\n") + NotConvertedHeading
                                   + ListedFile(bad, reason)});
    // This reason is what the program's summary has to print for the failed file.
    const QString failedLine = QStringLiteral("Failed: ") + bad + QStringLiteral(" (") + reason + QStringLiteral(")\n");

    // Given in this order, the good file first and the bad one second.
    const QStringList arguments{"--jobs", "1", "--bass", "4", "--bitrate", "128", "--output", "out", good, bad};
    const CliResult result = RunCli(arguments, environment.Root());
    // Exit code 1 means that at least one file failed while the arguments themselves were valid.
    QCOMPARE(result.exitCode, 1);
    QCOMPARE(result.out, QStringLiteral("Converted: 1 of 2, failed: 1, with problems: 0\n") + failedLine);
    // The two may end in either order: the good file's result is saved while the bad one is tried.
    const QStringList lines = result.err.split(u'\n');
    // Two progress lines and the empty part after the final newline.
    QCOMPARE(lines.size(), 3);
    QVERIFY2(lines.at(0).startsWith(QStringLiteral("[1/2] ")) && lines.at(1).startsWith(QStringLiteral("[2/2] ")),
             qPrintable(result.err));
    // Drops the six characters of "[1/2] " and "[2/2] " so the two endings can be sorted; a failed
    // file has its reason added after its name.
    QStringList ended{lines.at(0).mid(6), lines.at(1).mid(6)};
    ended.sort();
    QCOMPARE(ended, (QStringList{QStringLiteral("a.mp3"), QStringLiteral("notes.txt: failed: ") + reason}));
    QCOMPARE(lines.at(2), QString());
    // The failed file leaves no result behind; only the good file's output exists.
    QCOMPARE(Tree(environment.Path(QStringLiteral("out"))).keys(), QStringList{QStringLiteral("a.mp3")});

    // --quiet drops the progress and the summary and keeps just the failure line, which goes to
    // standard error.
    const CliResult quiet = RunCli(arguments + QStringList{QStringLiteral("--quiet")}, environment.Root());
    QCOMPARE(quiet.exitCode, 1);
    QCOMPARE(quiet.out, QString());
    QCOMPARE(quiet.err, failedLine);
}

void CliTest::dryRunTellsOfAFileWithoutABitRate()
{
    // Random bytes under an MP3 name: ffmpeg finds no rate in them, and the plan says so rather
    // than showing a rate that nothing chose.
    TestEnvironment environment;
    const QString junk = environment.Path(QStringLiteral("in/junk.mp3"));
    // 20 KiB of bytes under an MP3 name; seed 7 gives the same bytes on every run.
    QByteArray bytes(20 * 1024, '\0');
    // fillRange counts 32-bit words, so 20480 / 4 = 5120 words fill the whole array.
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    WriteFile(junk, bytes);
    const QString song = environment.Path(QStringLiteral("in/song.mp3"));
    // A file whose rate of 96 can be probed, to set against the junk file.
    MakeMp3(song, {QStringLiteral("1"), QStringLiteral("sine"), QStringLiteral("300")}, 96);
    QDir().mkpath(environment.Path(QStringLiteral("out")));
    // "same" asks for each input's own rate, which the junk file has none of.
    const CliResult dryRun = RunCli({"--bass", "3", "--bitrate", "same", "--output", "out", "--dry-run", junk, song},
                                    environment.Root());
    // The dry run exits 1 because one file has a problem, and it names that problem on standard
    // error.
    QCOMPARE(dryRun.exitCode, 1);
    QCOMPARE(dryRun.err, QStringLiteral("Problem: %1 (no bit rate could be read from it; it is planned at no rate)\n").arg(junk));
    const QStringList lines = dryRun.out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 4);
    // The sox run is the last command of each line; the decoder's output goes into it.
    const auto soxRun = [](const QString& line) { return ShellWords(line.section(QStringLiteral(" | "), -1)); };
    QVERIFY2(soxRun(lines.at(0)).contains(QStringLiteral("gain")), qPrintable(lines.at(0)));
    // The junk file's sox run carries no "-C", so no rate is printed for it.
    QVERIFY2(!soxRun(lines.at(0)).contains(QStringLiteral("-C")), qPrintable(lines.at(0)));
    const QStringList songRun = soxRun(lines.at(2));
    // The word after "-C" in the song's run is the rate probed from it.
    QCOMPARE(songRun.at(songRun.indexOf(QStringLiteral("-C")) + 1), QStringLiteral("96"));
}

void CliTest::dryRunPrintsWhatRunsAndWritesNothing_data()
{
    QTest::addColumn<QString>("bitrate");
    // 576 is the frame length of MP3's lower-sample-rate versions and 1152 that of MPEG-1, so this
    // column tells which sample rate the result has.
    QTest::addColumn<int>("frameSamples");  // of the result
    // A rate the inputs' sample rate cannot carry, so the last pass resamples.
    QTest::newRow("a fixed low rate") << "8" << 576;
    QTest::newRow("each input's own rate, probed") << "same" << 1152;
}

void CliTest::dryRunPrintsWhatRunsAndWritesNothing()
{
    QFETCH(QString, bitrate);
    QFETCH(int, frameSamples);
    TestEnvironment environment;
    // The quote, dollar sign, brackets and spaces make the printed line depend on shell quoting
    // being right.
    MakeMp3(environment.Path(QStringLiteral("in/it's a $test [1].mp3")), {QStringLiteral("2"), QStringLiteral("sine"), QStringLiteral("100")}, 192);
    MakeMp3(environment.Path(QStringLiteral("in/sub/plain.mp3")), {QStringLiteral("1"), QStringLiteral("sine"), QStringLiteral("300")});
    const QString log = environment.FencedToolFile(QStringLiteral("sox.log"));
    // A sox that logs each of its runs is put into "bin" and placed first in PATH.
    WriteLoggingSox(environment.Path(QStringLiteral("bin")), log);
    const PathPrepend path(environment.Path(QStringLiteral("bin")));
    const QString sox = QStandardPaths::findExecutable(QStringLiteral("sox"));
    // Confirms that the program will find the logging sox rather than an installed one.
    QCOMPARE(sox, environment.Path(QStringLiteral("bin/sox")));
    // One sox run for each file, one file at a time, so that the runs come in the order the dry
    // run prints them.
    const QStringList arguments{"--jobs", "1", "--bass", "25", "--treble", "-5", "--bitrate", bitrate, "--in-place", "in"};
    const QMap<QString, QByteArray> before = Tree(environment.Path(QStringLiteral("in")));

    // The dry run must print to standard output only, change nothing and start no sox.
    const CliResult dryRun = RunCli(arguments + QStringList{QStringLiteral("--dry-run")}, environment.Root());
    QCOMPARE(dryRun.err, QString());
    QCOMPARE(dryRun.exitCode, 0);
    QCOMPARE(Tree(environment.Path(QStringLiteral("in"))), before);
    QVERIFY(LoggedRuns(log).isEmpty());
    QStringList lines = dryRun.out.split(u'\n');
    // The output ends with a newline, so the split leaves one empty element at the end.
    QCOMPARE(lines.takeLast(), QString());
    // Each run is followed by a comment that names what the program does with its result.
    QStringList comments;
    // The comments are the lines at odd positions, since each one follows its command.
    for (qsizetype line = 1; line < lines.size(); line += 2)
        comments.append(lines.at(line));
    // Removes every line equal to a comment, leaving only the command lines.
    lines.removeIf([&](const QString& line) { return comments.contains(line); });
    // '\'' is the shell way to put a quote inside single quotes, so the apostrophe in the first
    // file's name was quoted.
    QVERIFY2(dryRun.out.contains(QStringLiteral("'\\''")), qPrintable(dryRun.out));
    QCOMPARE(comments.size(), lines.size());

    // A printed line pasted into a shell makes that file's audio, replacing the original as the
    // program's result does; the comment names its result.
    const QString paste = lines.constFirst();
    QVERIFY2(paste.contains(MoveOverOriginal), qPrintable(paste));
    // The decoder's run, piped into sox's, then the move over the original.
    const QStringList pastedStages = paste.left(paste.indexOf(MoveOverOriginal)).split(QStringLiteral(" | "));
    QCOMPARE(pastedStages.size(), 2);
    // The last word of the decoder stage is the input path, as the shell reads it.
    const QString firstInput = ShellWords(pastedStages.at(0)).constLast();
    // Saved before the paste replaces the file, so it can be put back.
    const QByteArray original = Contents(firstInput);
    // Running the pasted line in a shell must succeed and replace the file with its converted
    // audio.
    QCOMPARE(RunTool(QStringLiteral("sh"), {QStringLiteral("-c"), paste}), 0);
    const QString pasted = environment.Path(QStringLiteral("pasted.mp3"));
    // The pasted result is moved aside and the original put back, so the real run starts from the
    // very same inputs as the dry run did.
    QVERIFY(QFile::rename(firstInput, pasted));
    WriteFile(firstInput, original);
    QCOMPARE(Tree(environment.Path(QStringLiteral("in"))), before);
    const QString resultIs = QStringLiteral("# the result is ");
    QVERIFY2(comments.constFirst().startsWith(resultIs), qPrintable(comments.constFirst()));
    // The comment names its result in shell quoting, ending before "; the program"; once the shell
    // reads it, that name must be the input itself.
    const QString named = comments.constFirst().mid(resultIs.size());
    QCOMPARE(ShellWords(named.left(named.indexOf(QStringLiteral("; the program")))), QStringList{firstInput});
    // The paste ran the logging sox too, so only the runs logged after this count belong to the
    // real run.
    const qsizetype pasteRuns = LoggedRuns(log).size();

    const CliResult run = RunCli(arguments, environment.Root());
    QCOMPARE(run.exitCode, 0);
    const QList<QStringList> runs = LoggedRuns(log).mid(pasteRuns);
    // One sox run for each of the two files.
    QCOMPARE(runs.size(), 2);
    // The info frame in front of the converted audio decodes to a frame of silence.
    const QList<float> converted = DecodedSamples(firstInput);
    // The converted file starts with one frame of silence, exactly frameSamples long, and after it
    // must decode to the same samples as the pasted result.
    QCOMPARE(converted.first(frameSamples), QList<float>(frameSamples, 0.0f));
    QCOMPARE(converted.sliced(frameSamples), DecodedSamples(pasted));
    QCOMPARE(lines.size(), runs.size());
    // The printed sox runs are the runs, but for the name sox writes (the program's is a
    // working name) and the folder of its clipping guard (the program's own).
    QList<QStringList> printed;
    for (const QString& line : lines)
        printed.append(ShellWords(line.left(line.indexOf(MoveOverOriginal)).split(QStringLiteral(" | ")).constLast()));
    QList<QStringList> ran;
    for (const QStringList& run : runs)
        ran.append(QStringList{sox} + run);
    QCOMPARE(WithoutOutputAndTemp(printed), WithoutOutputAndTemp(ran));
    // The program's working folder name never appears in what it prints.
    QVERIFY2(!dryRun.out.contains(QStringLiteral("/.brevanto-work-")), qPrintable(dryRun.out));
}

void CliTest::interruptLeavesInputsUntouched_data()
{
    // Chooses whether SIGINT goes to the program alone or to its whole process group.
    QTest::addColumn<bool>("wholeGroup");
    QTest::newRow("the program alone") << false;
    // Ctrl-C on a terminal signals the whole foreground group; sox left in it would end early,
    // and the file it worked on would count as failed instead of stopped.
    QTest::newRow("its process group, as Ctrl-C on a terminal") << true;
}

void CliTest::interruptLeavesInputsUntouched()
{
    QFETCH(bool, wholeGroup);
    TestEnvironment environment;
    for (const QString& name : {QStringLiteral("1.mp3"), QStringLiteral("2.mp3"), QStringLiteral("3.mp3")})
        MakeMp3(environment.Path(QStringLiteral("in/") + name), {QStringLiteral("30"), QStringLiteral("sine"), QStringLiteral("100")});
    const QString in = environment.Path(QStringLiteral("in"));
    // Taken before the run; the names and bytes after the interrupt are checked against it.
    const QMap<QString, QByteArray> originals = Tree(in);

    QProcess process;
    process.setWorkingDirectory(environment.Root());
    const QStringList arguments{"--jobs", "1", "--bass", "25", "--treble", "5", "--bitrate", "128", "--in-place", "in"};
    // setsid gives the program a process group of its own, so that the group can be signalled.
    if (wholeGroup)
        process.start(QStringLiteral("setsid"), QStringList{CliProgram()} + arguments);
    else
        process.start(CliProgram(), arguments);
    QVERIFY(process.waitForStarted());
    // Waits until the first of three files has finished.
    QByteArray progress = ErrorOutputUntil(process, "[1/3]");
    QVERIFY2(progress.contains("[1/3]"), progress.constData());
    // Inside the second file's passes: a sox of it runs, reading or writing in the folder.
    QElapsedTimer waiting;
    waiting.start();
    // Polls every 5 ms, for up to 20 s, until some process names the input folder, which means
    // that work on the second file has started.
    while (ProcessesMentioning(in).isEmpty() && waiting.elapsed() < 20000)
        QTest::qWait(5);
    QCOMPARE(process.state(), QProcess::Running);
    // The minus sign turns the pid into the group id when the whole group is signalled.
    QCOMPARE(::kill(wholeGroup ? -pid_t(process.processId()) : pid_t(process.processId()), SIGINT), 0);
    QVERIFY(process.waitForFinished(20000));
    progress += process.readAllStandardError();

    // A normal exit with code 130 means that the program handled SIGINT itself rather than being
    // killed by it.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 130);
    QVERIFY2(progress.endsWith("brevanto-cli: interrupted after 1 of 3 files\n"), progress.constData());
    const QMap<QString, QByteArray> after = Tree(in);
    // The same names after the interrupt, so no work file is left behind.
    QCOMPARE(after.keys(), originals.keys());
    // The first file was finished and replaced; the second, stopped during its conversion, keeps
    // its original bytes, as does the third, which was never started.
    QVERIFY(after.value(QStringLiteral("1.mp3")) != originals.value(QStringLiteral("1.mp3")));
    QCOMPARE(after.value(QStringLiteral("2.mp3")), originals.value(QStringLiteral("2.mp3")));
    QCOMPARE(after.value(QStringLiteral("3.mp3")), originals.value(QStringLiteral("3.mp3")));
    // Also checks that no helper process is still working on the folder after the program has
    // exited.
    QCOMPARE(ProcessesMentioning(in), QStringList());
}

void CliTest::missingToolsGetTheWindowsMessage()
{
    TestEnvironment environment;
    MakeInputs(environment);
    // A PATH with ffmpeg but no sox.
    const QString bin = environment.Path(QStringLiteral("bin/"));
    MakeLink(InstalledTool(QStringLiteral("ffmpeg")), bin + QStringLiteral("ffmpeg"));
    QProcessEnvironment noSox = QProcessEnvironment::systemEnvironment();
    noSox.insert(QStringLiteral("PATH"), bin);

    // Neither a dry run nor --quiet gets past the check: both stop with the window's message and
    // usage exit code 2.
    for (const QString& mode : {QStringLiteral("--dry-run"), QStringLiteral("--quiet")}) {
        const CliResult result = RunCli({"--bass", "3", "--output", "out", mode, "in"}, environment.Root(), {}, noSox);
        QCOMPARE(result.exitCode, 2);
        QCOMPARE(result.err, QStringLiteral("brevanto-cli: ") + MissingToolsMessage + u'\n');
        QCOMPARE(result.out, QString());
    }
    // The output folder, created by MakeInputs, stays empty.
    QVERIFY(Tree(environment.Path(QStringLiteral("out"))).isEmpty());
}

void CliTest::runsWithoutDisplayOrDisplayLibraries()
{
    TestEnvironment environment;
    MakeInputs(environment);
    // --version, --help and a real conversion must each work with every display variable removed.
    const CliResult version = RunCli({"--version"}, environment.Root(), {}, WithoutDisplay());
    QCOMPARE(version.exitCode, 0);
    QCOMPARE(version.out, VersionText(QStringLiteral("brevanto-cli")));
    // The version macro is a string literal, so it joins the literals around it at compile time.
    QVERIFY2(version.out.startsWith(QStringLiteral("brevanto-cli " BREVANTO_VERSION "\n") + FileFenceLine() + u'\n'), qPrintable(version.out));
    QVERIFY2(version.out.contains(QStringLiteral("\nLicense GPL-3.0-or-later: ")), qPrintable(version.out));
    const CliResult help = RunCli({"--help"}, environment.Root(), {}, WithoutDisplay());
    QCOMPARE(help.exitCode, 0);
    for (const char* option : {"--bass", "--treble", "--bitrate", "--output", "--in-place", "--keep-folders", "--skip-existing",
                               "--extension", "--files-from", "--dry-run", "--quiet", "--json"})
        QVERIFY2(help.out.contains(QLatin1String(option)), option);
    // The hidden option that QCommandLineParser can add to the help is not listed.
    QVERIFY2(!help.out.contains(QStringLiteral("--help-all")), qPrintable(help.out));

    const CliResult run = RunCli({"--bass", "5", "--output", "out", "in/a.mp3"}, environment.Root(), {}, WithoutDisplay());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(Tree(environment.Path(QStringLiteral("out"))).keys(), QStringList{QStringLiteral("a.mp3")});

    QString libraries;
    // ldd lists the shared libraries the program loads: Qt Core must be among them, and the Gui
    // and Widgets libraries must not.
    QCOMPARE(RunTool(QStringLiteral("ldd"), {CliProgram()}, &libraries), 0);
    QVERIFY2(libraries.contains(QStringLiteral("libQt6Core")), qPrintable(libraries));
    QVERIFY2(!libraries.contains(QStringLiteral("libQt6Gui")), qPrintable(libraries));
    QVERIFY2(!libraries.contains(QStringLiteral("libQt6Widgets")), qPrintable(libraries));
}

void CliTest::keepFoldersMirrorsEachFolderGiven()
{
    TestEnvironment environment;
    // Two files of one name in two folders of the tree, told apart by their bit rates.
    MakeMp3(environment.Path(QStringLiteral("music/live/song.mp3")), {QStringLiteral("1"), QStringLiteral("sine"), QStringLiteral("200")}, 96);
    MakeMp3(environment.Path(QStringLiteral("music/studio/2019/song.mp3")), {QStringLiteral("1"), QStringLiteral("sine"), QStringLiteral("300")}, 192);
    MakeMp3(environment.Path(QStringLiteral("music/top.mp3")), {QStringLiteral("1"), QStringLiteral("sine"), QStringLiteral("400")}, 64);
    MakeMp3(environment.Path(QStringLiteral("loose/single.mp3")), {QStringLiteral("1"), QStringLiteral("sine"), QStringLiteral("500")}, 128);
    QDir().mkpath(environment.Path(QStringLiteral("out")));
    const QMap<QString, QByteArray> inputs = Tree(environment.Path(QStringLiteral("music")));

    // A folder and a single loose file are given together; --keep-folders applies to the folder.
    const CliResult result = RunCli({"--bass", "5", "--keep-folders", "--output", "out", "music", "loose/single.mp3"},
                                    environment.Root());
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out, QStringLiteral("Converted: 4 of 4, failed: 0, with problems: 0\n"));
    const QString out = environment.Path(QStringLiteral("out/"));
    // Paths below out mirror each path relative to the folder given, so "music/live/song.mp3"
    // becomes "live/song.mp3", while the file given by itself lands at the top as "single.mp3".
    QCOMPARE(Tree(out).keys(), (QStringList{"live/song.mp3", "single.mp3", "studio/2019/song.mp3", "top.mp3"}));
    // No --bitrate was given, so each result keeps its input's rate, which shows which input it
    // came from.
    QCOMPARE(Mp3KilobitRate(out + QStringLiteral("live/song.mp3")), 96);
    QCOMPARE(Mp3KilobitRate(out + QStringLiteral("studio/2019/song.mp3")), 192);
    QCOMPARE(Mp3KilobitRate(out + QStringLiteral("top.mp3")), 64);
    QCOMPARE(Mp3KilobitRate(out + QStringLiteral("single.mp3")), 128);
    QCOMPARE(Tree(environment.Path(QStringLiteral("music"))), inputs);
}

void CliTest::skipExistingLeavesFinishedResults()
{
    TestEnvironment environment;
    MakeInputs(environment);
    // The same arguments are used for all three runs.
    const QStringList arguments{"--bass", "4", "--skip-existing", "--output", "out", "in"};
    const CliResult first = RunCli(arguments, environment.Root());
    QCOMPARE(first.exitCode, 0);
    // Three converted; "~skip.mp3" is not counted, and the summary says it was passed by.
    QCOMPARE(first.out, QStringLiteral("Converted: 3 of 3, failed: 0, with problems: 0\n") + HiddenNote);
    const QString out = environment.Path(QStringLiteral("out/"));
    const QMap<QString, QByteArray> results = Tree(out);
    QCOMPARE(results.keys(), (QStringList{"a.mp3", "b.mp3", "c.mp3"}));

    const auto skippedLine = [&](const QString& input, const QString& name) {
        return QStringLiteral("Skipped: ") + environment.Path(input) + QStringLiteral(" (its result ") + out + name +
               QStringLiteral(" already exists)\n");
    };
    // Every result exists, so nothing is converted: no progress lines, and each skipped input is
    // listed with its result, in the order of the scan.
    const CliResult second = RunCli(arguments, environment.Root());
    QCOMPARE(second.exitCode, 0);
    QCOMPARE(second.err, QString());
    QCOMPARE(second.out, QStringLiteral("Converted: 0 of 3, failed: 0, with problems: 0, not converted again: 3\n") + HiddenNote +
                             skippedLine(QStringLiteral("in/a.mp3"), QStringLiteral("a.mp3")) +
                             skippedLine(QStringLiteral("in/b.mp3"), QStringLiteral("b.mp3")) +
                             skippedLine(QStringLiteral("in/sub/c.mp3"), QStringLiteral("c.mp3")));
    // The results are not rewritten; their bytes stay the same.
    QCOMPARE(Tree(out), results);

    // A result that is gone is made again; the others stay as they were.
    QVERIFY(QFile::remove(out + QStringLiteral("b.mp3")));
    const CliResult third = RunCli(arguments, environment.Root());
    QCOMPARE(third.exitCode, 0);
    // The count covers only the file actually converted, so it reads [1/1] rather than [2/3].
    QCOMPARE(third.err, QStringLiteral("[1/1] b.mp3\n"));
    QCOMPARE(third.out, QStringLiteral("Converted: 1 of 3, failed: 0, with problems: 0, not converted again: 2\n") + HiddenNote +
                            skippedLine(QStringLiteral("in/a.mp3"), QStringLiteral("a.mp3")) +
                            skippedLine(QStringLiteral("in/sub/c.mp3"), QStringLiteral("c.mp3")));
    // The remade b.mp3 is byte-identical to the first one, and the other two results are
    // untouched.
    QCOMPARE(Tree(out), results);
}

void CliTest::jsonSummaryNamesEveryFile()
{
    TestEnvironment environment;
    MakeInputs(environment);
    const QString out = environment.Path(QStringLiteral("out/"));
    const QString good = environment.Path(QStringLiteral("in/a.mp3"));
    const QString done = environment.Path(QStringLiteral("in/b.mp3"));
    const QString bad = environment.Path(QStringLiteral("in/notes.txt"));
    // An earlier run made the result of one of them.
    QCOMPARE(RunCli({"--quiet", "--bass", "4", "--output", "out", done}, environment.Root()).exitCode, 0);
    const QByteArray earlierResult = Contents(out + QStringLiteral("b.mp3"));

    const CliResult result = RunCli({"--json", "--quiet", "--jobs", "1", "--bass", "4", "--skip-existing", "--output", "out",
                                     good, done, bad}, environment.Root());
    // Exit code 1 because notes.txt fails, even though the other two files are fine.
    QCOMPARE(result.exitCode, 1);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(result.out.toUtf8(), &error);
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString() + u'\n' + result.out));
    // The whole summary is one line: its only newline is the one after the closing brace.
    QVERIFY2(result.out.endsWith(QStringLiteral("}\n")) && result.out.count(u'\n') == 1, qPrintable(result.out));
    const QJsonObject summary = document.object();
    // Total 3 is converted 1 + failed 1 + skipped 1.
    QCOMPARE(summary.value(QStringLiteral("total")).toInt(), 3);
    QCOMPARE(summary.value(QStringLiteral("converted")).toInt(), 1);
    QCOMPARE(summary.value(QStringLiteral("failed")).toInt(), 1);
    QCOMPARE(summary.value(QStringLiteral("problems")).toInt(), 0);
    QCOMPARE(summary.value(QStringLiteral("skipped")).toInt(), 1);

    // Files are keyed by input path; QMap sorts the keys, and a.mp3, b.mp3 and notes.txt in one
    // folder sort in the order they were given.
    QMap<QString, QJsonObject> files;
    for (const QJsonValue& file : summary.value(QStringLiteral("files")).toArray())
        files.insert(file.toObject().value(QStringLiteral("path")).toString(), file.toObject());
    QCOMPARE(files.keys(), (QStringList{good, done, bad}));
    QCOMPARE(files.value(good).value(QStringLiteral("outcome")).toString(), QStringLiteral("converted"));
    QCOMPARE(files.value(good).value(QStringLiteral("reasons")).toArray(), QJsonArray());
    QCOMPARE(files.value(good).value(QStringLiteral("result")).toString(), out + QStringLiteral("a.mp3"));
    QCOMPARE(files.value(done).value(QStringLiteral("result")).toString(), out + QStringLiteral("b.mp3"));
    // A failed file has a null result rather than a path.
    QVERIFY(files.value(bad).value(QStringLiteral("result")).isNull());
    QCOMPARE(files.value(done).value(QStringLiteral("outcome")).toString(), QStringLiteral("skipped"));
    QCOMPARE(files.value(done).value(QStringLiteral("reasons")).toArray(),
             QJsonArray{QStringLiteral("its result ") + out + QStringLiteral("b.mp3 already exists")});
    QCOMPARE(files.value(bad).value(QStringLiteral("outcome")).toString(), QStringLiteral("failed"));
    // The reason is the one the quiet progress gives.
    const QJsonArray reasons = files.value(bad).value(QStringLiteral("reasons")).toArray();
    QCOMPARE(reasons.size(), 1);
    // The quiet failure line on standard error carries the same reason text as the JSON.
    QCOMPARE(result.err, QStringLiteral("Failed: ") + bad + QStringLiteral(" (") + reasons.at(0).toString() + QStringLiteral(")\n"));
    // The skipped file's earlier result keeps its bytes.
    QCOMPARE(Contents(out + QStringLiteral("b.mp3")), earlierResult);
}

// Creates the application object and runs the slots of CliTest in the order they are declared.
QTEST_MAIN(CliTest)
#include "tst_cli.moc"
