// SPDX-License-Identifier: GPL-3.0-or-later
#include "BatchFixture.h"
#include "CliProcess.h"
#include "TestEnvironment.h"
#include "TestWindow.h"
#include "app/WindowCommandLine.h"
#include "filelist/FileListView.h"
#include "platform/NativeNames.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace {
// Compared word for word in the console's output and in the window's message.
const QString Reason =
    QStringLiteral("its name is not valid UTF-8, so it cannot be opened by that name; rename it and try again");
const QByteArray Invalid = QByteArrayLiteral("b\xff.mp3");
// The name Qt reads the one above as.
const QByteArray LookAlike = QByteArrayLiteral("b\xef\xbf\xbd.mp3");
// One bass level for the console, the window and the reference conversion, so each result can
// equal `expected`.
constexpr int Bass = 5;

QByteArray RawContents(const QByteArray& path)
{
    // Opened by its raw bytes through std::ifstream, so a path Qt would decode differently is
    // still reached.
    std::ifstream file(path.constData(), std::ios::binary);
    if (!file)
        return QByteArrayLiteral("<missing>");
    return QByteArray::fromStdString(std::string(std::istreambuf_iterator<char>(file), {}));
}

// The names in `folder`, as bytes, sorted; read directly, since Qt reads names as texts.
QList<QByteArray> RawNames(const QByteArray& folder)
{
    QList<QByteArray> names;
    // Read with opendir and readdir, which keep each name's bytes as they are.
    DIR* dir = opendir(folder.constData());
    if (!dir)
        qFatal("the folder cannot be read");
    while (const dirent* entry = readdir(dir))
        if (qstrcmp(entry->d_name, ".") != 0 && qstrcmp(entry->d_name, "..") != 0)
            names.append(entry->d_name);
    closedir(dir);
    // Sorted so the comparison does not depend on the order the folder lists its names in.
    std::sort(names.begin(), names.end());
    return names;
}

// The folder `path`, made, by its path with every link resolved (the shell's working folder).
QByteArray MadeFolder(const QString& path)
{
    // The folder is made first, since canonicalFilePath gives an empty path for a folder that does
    // not exist.
    QDir().mkpath(path);
    return QFile::encodeName(QFileInfo(path).canonicalFilePath());
}

// Where the name that is not UTF-8 stands: in the file's own name, or in its folder's.
enum class Place { FileName, FolderName };

// Inside a folder "music", a real MP3 whose path holds "\xff", a Latin-1 byte that is not
// UTF-8, and one of another tone at the path Qt reads that as, with "\xef\xbf\xbd" in its
// place: "b\xff.mp3" beside "b\xef\xbf\xbd.mp3", or "d\xff/song.mp3" beside
// "d\xef\xbf\xbd/song.mp3". `expected` is the look-alike converted once.
struct LookAlikes {
    LookAlikes(const TestEnvironment& environment, Place place)
        : folder(MadeFolder(environment.Path(QStringLiteral("music"))))
    {
        // One pattern gives both paths: the invalid byte or the three look-alike bytes replace
        // "%1", in the file's name or in its folder's.
        const QByteArray pattern = place == Place::FileName ? QByteArrayLiteral("/b%1.mp3") : QByteArrayLiteral("/d%1/song.mp3");
        invalidPath = folder + QByteArray(pattern).replace("%1", "\xff");
        lookAlikePath = folder + QByteArray(pattern).replace("%1", "\xef\xbf\xbd");
        const QString made = environment.Path(QStringLiteral("made.mp3"));
        // Each file is made at a UTF-8 scratch path and then moved to its byte path with
        // std::rename, since Qt cannot name the invalid one; the two tones make their contents
        // differ.
        for (const auto& [path, tone] : {std::pair{invalidPath, "300"}, std::pair{lookAlikePath, "500"}}) {
            MakeMp3(made, {QStringLiteral("1"), QStringLiteral("sine"), QString::fromLatin1(tone)});
            const QByteArray parent = path.left(path.lastIndexOf('/'));
            // The parent differs from the folder only for Place::FolderName, and the short-circuit
            // makes mkdir run only then; a failed mkdir or rename ends the program.
            if ((parent != folder && mkdir(parent.constData(), 0755) != 0)
                || std::rename(QFile::encodeName(made).constData(), path.constData()) != 0)
                qFatal("the test file could not be named");
        }
        // The bytes before any run, for Verify to compare with.
        invalidBefore = RawContents(invalidPath);
        lookAlikeBefore = RawContents(lookAlikePath);
        const QString reference = environment.Path(QStringLiteral("reference/once.mp3"));
        // A copy of the look-alike's bytes, at a path that holds only UTF-8.
        WriteFile(reference, lookAlikeBefore);
        // The copy is converted once with the same bass, bitrate and in-place saving the tests
        // use, so `expected` is the result of exactly one conversion.
        const CliResult once = RunCli({QStringLiteral("--bass"), QString::number(Bass), QStringLiteral("--bitrate"),
                                       QStringLiteral("128"), QStringLiteral("--in-place"), reference},
                                      environment.Root());
        if (once.exitCode != 0)
            qFatal("the reference conversion failed: %s", qPrintable(once.err));
        expected = Contents(reference);
    }

    // Qt's own removal of the test's folder cannot reach names that are not UTF-8.
    ~LookAlikes() { RunTool(QStringLiteral("rm"), {QStringLiteral("-rf"), QString::fromUtf8(folder)}); }
    // No copies, so the folder is removed once, by the one object that made it.
    LookAlikes(const LookAlikes&) = delete;
    LookAlikes& operator=(const LookAlikes&) = delete;

    // The look-alike was converted once, the other file was left as it was, and nothing else
    // was written beside them.
    void Verify() const
    {
        // The look-alike must have changed, and into `expected`, which a second conversion of it
        // would not give.
        QVERIFY(RawContents(lookAlikePath) != lookAlikeBefore);
        QVERIFY2(RawContents(lookAlikePath) == expected, "the look-alike was not converted exactly once");
        QVERIFY2(RawContents(invalidPath) == invalidBefore, "the file whose path is not UTF-8 was changed");
        // The expected names are grouped by folder: Place::FileName gives one folder with two
        // names, Place::FolderName two folders with one name each.
        QMap<QByteArray, QList<QByteArray>> names;
        for (const QByteArray& path : {invalidPath, lookAlikePath})
            names[path.left(path.lastIndexOf('/'))].append(path.mid(path.lastIndexOf('/') + 1));
        for (auto [parent, expectedNames] : names.asKeyValueRange()) {
            std::sort(expectedNames.begin(), expectedNames.end());
            // The listing must match exactly, so any extra file left beside them fails the test.
            QCOMPARE(RawNames(parent), expectedNames);
        }
    }

    QByteArray folder;
    QByteArray invalidPath;
    QByteArray lookAlikePath;
    QByteArray invalidBefore;
    QByteArray lookAlikeBefore;
    QByteArray expected;
};

// Runs brevanto-cli in `folder` through the shell, so that names reach it as the raw bytes a
// user's shell passes: the bass raised at 128 kbps, then the shell words `words`.
QProcess* RunCliInShell(const QByteArray& folder, const QString& words, QProcess& process)
{
    // The folder comes in as $0 and the program with its fixed options as "$@"; `words` are
    // appended unquoted, so the shell expands globs, redirections and "$(printf ...)" and hands
    // the resulting bytes to the program.
    process.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("cd \"$0\" && exec \"$@\" ") + words,
                                         QString::fromUtf8(folder), CliProgram(), QStringLiteral("--bass"),
                                         QString::number(Bass), QStringLiteral("--bitrate"), QStringLiteral("128")});
    // A run that does not end within 120 seconds ends the whole test program.
    if (!process.waitForFinished(120000))
        qFatal("brevanto-cli did not end");
    return &process;
}

// Starts the window set to convert in place with the bass raised.
void StartInPlace(TestWindow& window)
{
    window.Start();
    window.Find<QSlider>(QStringLiteral("Slider1"))->setValue(Bass);
    auto* combo = window.Find<QComboBox>(QStringLiteral("Combo1"));
    // The bitrate is chosen by its text, so the combo's order does not matter.
    combo->setCurrentIndex(combo->findText(QStringLiteral("128 kbps")));
    window.Find<QRadioButton>(QStringLiteral("Option2"))->setChecked(true);
    // Dialogs shown while starting are dropped before the files are added.
    window.dialogs.shown.clear();
}

// Drops local files onto the list as a file manager sends them: their URLs as bytes, with
// every byte that is not plain ASCII percent-encoded.
void DropUris(TestWindow& window, const QList<QByteArray>& paths)
{
    QByteArray uris;
    for (const QByteArray& path : paths)
        uris += "file://" + path.toPercentEncoding("/") + "\r\n";
    QMimeData data;
    data.setData(QStringLiteral("text/uri-list"), uris);
    QWidget* viewport = window.Find<FileListView>(QStringLiteral("ListView1"))->viewport();
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // The enter event goes first, and the drop counts only if both were accepted.
    QCoreApplication::sendEvent(viewport, &enter);
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &drop);
    if (!enter.isAccepted() || !drop.isAccepted())
        qFatal("the drop was refused");
}
}  // namespace

class UnnamableNamesTest : public QObject {
    Q_OBJECT

private slots:
    void nativeNamesNeverReadAsAnotherName_data();
    void nativeNamesNeverReadAsAnotherName();
    void consoleConvertsOnlyTheFileItFound_data();
    void consoleConvertsOnlyTheFileItFound();
    void dryRunRefusesTheName();
    void optionsNamingAnotherFileAreRefused_data();
    void optionsNamingAnotherFileAreRefused();
    void windowConvertsOnlyTheFileItFound_data();
    void windowConvertsOnlyTheFileItFound();
};

void UnnamableNamesTest::nativeNamesNeverReadAsAnotherName_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("exact");
    QTest::newRow("ASCII") << QByteArray("song.mp3") << true;
    // Only whether each row is valid UTF-8 matters here, which `exact` gives.
    QTest::newRow("UTF-8 of two, three and four bytes") << QByteArray("\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb5") << true;
    QTest::newRow("U+FFFD itself") << LookAlike << true;
    QTest::newRow("a Latin-1 byte") << Invalid << false;
    QTest::newRow("a stray continuation byte") << QByteArray("a\x80z") << false;
    QTest::newRow("a cut-off sequence at the end") << QByteArray("a\xe2\x82") << false;
    QTest::newRow("an overlong slash") << QByteArray("a\xc0\xafz") << false;
    QTest::newRow("an encoded surrogate") << QByteArray("a\xed\xa0\x80z") << false;
    QTest::newRow("past U+10FFFF") << QByteArray("a\xf4\x90\x80\x80") << false;
}

void UnnamableNamesTest::nativeNamesNeverReadAsAnotherName()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, exact);
    const QString text = DecodeNativeName(name);
    // Each row, valid or not, must come back to its own bytes.
    QCOMPARE(EncodeNativeName(text), name);
    QCOMPARE(NameIsExact(text), exact);
    if (exact)
        QCOMPARE(text, QString::fromUtf8(name));
    // The name Qt reads it as is another file's, and reads as another text here.
    const QByteArray qtName = QString::fromUtf8(name).toUtf8();
    QCOMPARE(DecodeNativeName(qtName) == text, qtName == name);
}

void UnnamableNamesTest::consoleConvertsOnlyTheFileItFound_data()
{
    QTest::addColumn<Place>("place");
    QTest::addColumn<QString>("paths");
    QTest::newRow("a folder scan") << Place::FileName << QStringLiteral(".");
    QTest::newRow("a folder scan, the folder's name") << Place::FolderName << QStringLiteral(".");
    QTest::newRow("the command line") << Place::FileName << QStringLiteral("b*.mp3");
    QTest::newRow("the command line, the folder's name") << Place::FolderName << QStringLiteral("*/song.mp3");
    // "../list" and "../list0" are the files the test writes beside the music folder, where the
    // shell runs.
    QTest::newRow("a list of files") << Place::FileName << QStringLiteral("--files-from ../list");
    QTest::newRow("a NUL-separated list on standard input")
        << Place::FileName << QStringLiteral("--files-from - -0 < ../list0");
}

void UnnamableNamesTest::consoleConvertsOnlyTheFileItFound()
{
    QFETCH(Place, place);
    QFETCH(QString, paths);
    TestEnvironment environment;
    const LookAlikes files(environment, place);
    // Both paths in order, once separated by newlines and once by NUL bytes.
    WriteFile(environment.Path(QStringLiteral("list")), files.invalidPath + '\n' + files.lookAlikePath + '\n');
    WriteFile(environment.Path(QStringLiteral("list0")), files.invalidPath + '\0' + files.lookAlikePath);

    QProcess process;
    RunCliInShell(files.folder, QStringLiteral("--in-place ") + paths, process);

    const QByteArray err = process.readAllStandardError();
    QVERIFY2(process.exitStatus() == QProcess::NormalExit, err.constData());
    // Exit code 1, with one of the two files converted and the other failed.
    QCOMPARE(process.exitCode(), 1);
    // The file is named by its own bytes, as the shell's listing shows it.
    QCOMPARE(process.readAllStandardOutput(), "Converted: 1 of 2, failed: 1, with problems: 0\nFailed: "
                                                  + files.invalidPath + " (" + Reason.toUtf8() + ")\n");
    files.Verify();
}

void UnnamableNamesTest::dryRunRefusesTheName()
{
    TestEnvironment environment;
    const LookAlikes files(environment, Place::FileName);
    QProcess process;
    // The glob matches both files, so both names reach the program.
    RunCliInShell(files.folder, QStringLiteral("--in-place --dry-run b*.mp3"), process);

    QCOMPARE(process.exitCode(), 1);
    const QByteArray err = process.readAllStandardError();
    QVERIFY2(err.contains("Failed: " + files.invalidPath + " (" + Reason.toUtf8() + ")\n"), err.constData());
    // One sox run, the look-alike's, and the comment that names its result; the other file's
    // would name it too.
    const QList<QByteArray> runs = process.readAllStandardOutput().split('\n');
    QCOMPARE(runs.size(), 3);
    QVERIFY2(runs.first().contains(LookAlike), runs.first().constData());
    // A dry run leaves the look-alike as it was.
    QCOMPARE(RawContents(files.lookAlikePath), files.lookAlikeBefore);
}

void UnnamableNamesTest::optionsNamingAnotherFileAreRefused_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("destination");
    QTest::newRow("the output folder") << QStringLiteral("output") << QString();
    // The output folder is itself the destination; a list of files needs --in-place beside it.
    QTest::newRow("the list of files") << QStringLiteral("files-from") << QStringLiteral("--in-place");
}

// A folder and a list whose names are not UTF-8, each beside a look-alike that Qt reads the
// name as: the look-alike is neither written to nor read.
void UnnamableNamesTest::optionsNamingAnotherFileAreRefused()
{
    QFETCH(QString, option);
    QFETCH(QString, destination);
    TestEnvironment environment;
    const LookAlikes files(environment, Place::FileName);
    // A folder with the invalid byte beside its look-alike.
    for (const QByteArray& folder : {QByteArrayLiteral("out\xff"), QByteArrayLiteral("out\xef\xbf\xbd")})
        QVERIFY(mkdir((files.folder + '/' + folder).constData(), 0755) == 0);
    // The look-alike list can be written through Qt; the other is written by its bytes with
    // std::ofstream. Both name the look-alike song.
    WriteFile(QString::fromUtf8(files.folder + "/list\xef\xbf\xbd"), files.lookAlikePath + '\n');
    std::ofstream((files.folder + "/list\xff").constData()) << files.lookAlikePath.constData() << '\n';
    // printf in the shell turns the escape into the raw byte, so the option receives the name that
    // is not UTF-8.
    const QString given = option == QStringLiteral("output") ? QStringLiteral("out\\377") : QStringLiteral("list\\377");

    QProcess process;
    RunCliInShell(files.folder, QStringLiteral("%1 --%2 \"$(printf '%3')\" b*.mp3").arg(destination, option, given),
                  process);

    // Exit code 2 and a usage message: the refusal comes before any file is read or written.
    QCOMPARE(process.exitCode(), 2);
    QCOMPARE(process.readAllStandardError(),
             QStringLiteral("brevanto-cli: the name given to --%1 is not valid UTF-8; rename it and try again\n"
                            "Try 'brevanto-cli --help' for more information.\n")
                 .arg(option)
                 .toUtf8());
    // The look-alike output folder is still empty.
    QCOMPARE(RawNames(files.folder + "/out\xef\xbf\xbd"), QList<QByteArray>());
    // The look-alike song was not converted through either list.
    QCOMPARE(RawContents(files.lookAlikePath), files.lookAlikeBefore);
}

void UnnamableNamesTest::windowConvertsOnlyTheFileItFound_data()
{
    QTest::addColumn<Place>("place");
    QTest::addColumn<QString>("added");
    QTest::newRow("the folder scan") << Place::FileName << QStringLiteral("scan");
    QTest::newRow("the folder scan, the folder's name") << Place::FolderName << QStringLiteral("scan");
    QTest::newRow("a drop of the two files") << Place::FileName << QStringLiteral("drop files");
    QTest::newRow("a drop of their folder") << Place::FileName << QStringLiteral("drop folder");
    QTest::newRow("a drop of the folder, the folder's name") << Place::FolderName << QStringLiteral("drop folder");
    QTest::newRow("the window's command line") << Place::FileName << QStringLiteral("arguments");
}

void UnnamableNamesTest::windowConvertsOnlyTheFileItFound()
{
    QFETCH(Place, place);
    QFETCH(QString, added);
    TestEnvironment environment;
    const LookAlikes files(environment, place);
    TestWindow window;
    StartInPlace(window);

    if (added == QStringLiteral("scan")) {
        // The scan asks for an extension and then for a folder; both answers are scripted before
        // the button is pressed.
        window.dialogs.inputAnswers = {QStringLiteral("mp3")};
        window.dialogs.folderAnswers = {QString::fromUtf8(files.folder)};
        window.Find<QPushButton>(QStringLiteral("PushButton3"))->click();
        window.dialogs.shown.clear();
    } else if (added == QStringLiteral("drop files")) {
        DropUris(window, {files.invalidPath, files.lookAlikePath});
    } else if (added == QStringLiteral("drop folder")) {
        DropUris(window, {files.folder});
    } else {
        // The window's command line is parsed from a C argv of three entries, and its paths are
        // passed to the same handler a drop uses.
        const char* const argv[] = {"brevanto", files.invalidPath.constData(), files.lookAlikePath.constData()};
        WindowCommandLine commandLine;
        QVERIFY(commandLine.Parse(3, argv));
        window.form->ListCommands().ListView1_OLEDragDrop(commandLine.Paths());
    }
    // The invalid file is listed under its decoded text, the look-alike under its plain UTF-8
    // reading, in that order.
    const QString invalidText = DecodeNativeName(files.invalidPath);
    QCOMPARE(window.ListTexts(), (QStringList{invalidText, QString::fromUtf8(files.lookAlikePath)}));

    // The batch starts with both files listed.
    window.Find<QPushButton>(QStringLiteral("PushButton2"))->click();
    QVERIFY(window.WaitForBatchEnd());

    // One of two converted, and the failed file is named by its decoded text with the same reason
    // the console gives.
    QCOMPARE(window.dialogs.MessageTexts(),
             QStringList{QStringLiteral("1 of 2 files were converted.\n\n") + NotConvertedHeading
                         + ListedFile(invalidText, Reason)});
    files.Verify();
}

QTEST_MAIN(UnnamableNamesTest)
#include "tst_unnamable_names.moc"
