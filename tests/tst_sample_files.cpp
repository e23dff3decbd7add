// SPDX-License-Identifier: GPL-3.0-or-later
#include "FolderTree.h"
#include "TestEnvironment.h"
#include "TestWindow.h"
#include "filelist/FileListView.h"
#include "filelist/SampleFiles.h"
#include "settings/SettingsStore.h"

#include <QDesktopServices>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QUrl>

// Receives the requests to show a folder that the program hands to the desktop.
class OpenedUrls : public QObject {
    Q_OBJECT

public:
    // Requests are appended in arrival order, so a test can compare the whole list at once. init
    // empties it before each test function.
    QList<QUrl> urls;

public slots:
    // This is registered by slot name as the handler for file URLs. QDesktopServices::openUrl then
    // calls it instead of starting a desktop program.
    void Open(const QUrl& url) { urls.append(url); }
};

// The sample files: the record made on the first start, and "Load Sample/Example Files".
class SampleFilesTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void scramblingRoundTrips_data();
    void scramblingRoundTrips();
    void scramblingWrapsWithinByteRange();
    void firstStartRecordsSamplesOnce();
    void firstStartWithoutSamplesRecordsAgainLater();
    void recordUsesTheStoredKey();
    void loadAddsSamplesOnceAndAsksEveryTime();
    void answerYesShowsTheSampleFolder();
    void loadSkipsDeletedSamplesAndIgnoresNewOnes();
    void handEditedRecordAddsNothing_data();
    void handEditedRecordAddsNothing();
    void builtSamplesHaveBassAndTreble();

private:
    // One receiver is shared by all test functions. init clears it and registers it again, and
    // cleanup unregisters it.
    OpenedUrls opened_;
};

namespace {
// This is the exact wording the program must use for its yes/no question after a load. It is
// compared whole, so any change to the text fails the load tests.
const QString Question = QStringLiteral(
    "Would you like this software to open the folder where these sample files are stored (so that you can view "
    "them before working with them)?");

// Clicks the button named PushButton5, which these tests use as the load-samples button. The click
// goes through QTest, so the button's own clicked handling runs.
void ClickLoadSamples(const TestWindow& window)
{
    QTest::mouseClick(window.Find<QPushButton>(QStringLiteral("PushButton5")), Qt::LeftButton);
}

// A program folder of the test's own with sample files `names`.
QString MakeProgramFolder(const TestEnvironment& environment, const QStringList& names)
{
    // The folder is built under the test environment's path, so the sample files are exactly
    // `names` and nothing else.
    const QString folder = environment.Path(QStringLiteral("program"));
    // The folder is created even when `names` is empty. A test can then start the program with a
    // folder that has no Samples subfolder.
    QDir().mkpath(folder);
    for (const QString& name : names)
        MakeFile(folder + QStringLiteral("/Samples/") + name);
    return folder;
}

QString StoredRecord(const TestEnvironment& environment)
{
    // With no SampleKey stored, the record is scrambled with "marigold". Unscrambling gives back
    // the '|'-joined path list that the tests compare against.
    return UnscrambleText(environment.Stored(QStringLiteral("Snapshot")), QStringLiteral("marigold"));
}

// The RMS amplitude of `file` after the sinc filter `band` ("-200" low-pass, "4000" high-pass).
double BandLevel(const QString& file, const QString& band)
{
    // sox reads `file`, writes no output file (-n), applies the sinc filter, and stat prints
    // statistics that include the RMS amplitude line.
    QString output;
    RunTool(QStringLiteral("sox"), {file, QStringLiteral("-n"), QStringLiteral("sinc"), band, QStringLiteral("stat")},
            &output);
    const auto match = QRegularExpression(QStringLiteral("RMS\\s+amplitude:\\s+([0-9.]+)")).match(output);
    // If stat's output has no such line, the level counts as 0, which is below every threshold the
    // callers check.
    return match.hasMatch() ? match.captured(1).toDouble() : 0;
}
}  // namespace

void SampleFilesTest::init()
{
    // Requests left from the previous test are cleared first. Then every file: URL opened through
    // QDesktopServices is routed to opened_.Open, so no real file manager starts.
    opened_.urls.clear();
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened_, "Open");
}

void SampleFilesTest::cleanup()
{
    // Unregistering after each test function gives QDesktopServices its default behaviour for
    // file: URLs again.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

void SampleFilesTest::scramblingRoundTrips_data()
{
    QTest::addColumn<QString>("text");
    QString everyCode;
    // The loop starts at 1, so code 0 is not part of this row.
    for (char16_t code = 1; code <= 255; ++code)
        everyCode.append(QChar(code));
    QTest::newRow("empty") << QString();
    QTest::newRow("a record") << "/opt/brevanto/Samples/a.mp3|/opt/brevanto/Samples/b.mp3";
    QTest::newRow("every code from 1 to 255") << everyCode;
    // This character lies above U+FFFF. It is two QChars but four UTF-8 bytes, so it tests the
    // size check against the byte count rather than the QChar count.
    QTest::newRow("beyond the basic plane") << QStringLiteral("/music/\U0001F3B5 song.mp3");
}

void SampleFilesTest::scramblingRoundTrips()
{
    QFETCH(QString, text);
    TestEnvironment environment;
    const QString scrambled = ScrambleText(text, QStringLiteral("marigold"));
    // Scrambling gives one character per UTF-8 byte. For example, "ß" is two bytes and scrambles
    // to two characters, so the size equals toUtf8().size(), not text.size().
    QCOMPARE(scrambled.size(), text.toUtf8().size());
    // The scrambled text survives the settings file, whatever characters it holds.
    SaveSetting(SettingKey::Snapshot, scrambled);
    // Reading back through GetSetting, rather than unscrambling `scrambled` directly, checks that
    // control characters and high codes survive the settings file.
    QCOMPARE(UnscrambleText(GetSetting(SettingKey::Snapshot, QString()), QStringLiteral("marigold")), text);
}

void SampleFilesTest::scramblingWrapsWithinByteRange()
{
    // "a" + "m" = 97 + 109 = 206; the "ß" bytes 195 and 159 + "a" and "r": 304 - 255 = 49 ("1"),
    // and 159 + 97 = 256, which wraps to 1.
    QCOMPARE(ScrambleText(QStringLiteral("a"), QStringLiteral("marigold")), QString(QChar(206)));
    // The result has two characters because "ß" is two UTF-8 bytes, and each byte takes the next
    // key letter.
    QCOMPARE(ScrambleText(QStringLiteral("ß"), QStringLiteral("marigold")), QStringLiteral("1") + QChar(1));
    // Unscrambling undoes both shifts, including the wrap, and gives back the one two-byte
    // character.
    QCOMPARE(UnscrambleText(QStringLiteral("1") + QChar(1), QStringLiteral("marigold")), QStringLiteral("ß"));
    // The key starts over after its last letter.
    QCOMPARE(ScrambleText(QStringLiteral("aaaaaaaaa"), QStringLiteral("marigold")).back(), QChar(206));
}

void SampleFilesTest::firstStartRecordsSamplesOnce()
{
    TestEnvironment environment;
    // The files are made in the order b, a, but the expected record lists a.mp3 first. The
    // record's order does not follow the order in which the files were created.
    const QString program = MakeProgramFolder(environment, {QStringLiteral("b.mp3"), QStringLiteral("a.mp3")});
    TestWindow(program).Start();

    // The record is full paths joined by '|', with no separator at either end.
    const QString record = program + "/Samples/a.mp3|" + program + "/Samples/b.mp3";
    // The raw stored value must differ from the plain record, which shows it is saved scrambled
    // and not in the clear.
    QVERIFY(environment.Stored(QStringLiteral("Snapshot")) != record);
    QCOMPARE(StoredRecord(environment), record);

    // Later starts only read the record: a file added since is never recorded.
    MakeFile(program + QStringLiteral("/Samples/c.mp3"));
    // The raw scrambled value is kept and must be unchanged after a second start, even though
    // c.mp3 now exists.
    const QString stored = environment.Stored(QStringLiteral("Snapshot"));
    TestWindow(program).Start();
    QCOMPARE(environment.Stored(QStringLiteral("Snapshot")), stored);
}

void SampleFilesTest::firstStartWithoutSamplesRecordsAgainLater()
{
    TestEnvironment environment;
    const QString program = MakeProgramFolder(environment, {});
    TestWindow(program).Start();
    // With no sample files, the first start leaves Snapshot empty, and this leaves the next start
    // free to record.
    QCOMPARE(environment.Stored(QStringLiteral("Snapshot")), QString());

    MakeFile(program + QStringLiteral("/Samples/late.mp3"));
    TestWindow(program).Start();
    // Once a sample appears, the next start records it. "First start" therefore means the first
    // start that finds samples.
    QCOMPARE(StoredRecord(environment), program + QStringLiteral("/Samples/late.mp3"));
}

void SampleFilesTest::recordUsesTheStoredKey()
{
    TestEnvironment environment;
    // A SampleKey stored before the start replaces "marigold" as the key used to write the record.
    environment.Store(QStringLiteral("SampleKey"), QStringLiteral("other key"));
    const QString program = MakeProgramFolder(environment, {QStringLiteral("a.mp3")});
    TestWindow window(program);
    window.Start();

    QCOMPARE(UnscrambleText(environment.Stored(QStringLiteral("Snapshot")), QStringLiteral("other key")),
             program + QStringLiteral("/Samples/a.mp3"));
    ClickLoadSamples(window);
    // Loading still lists a.mp3, so the load also reads the record with the stored key.
    QCOMPARE(window.ListTexts(), QStringList{program + QStringLiteral("/Samples/a.mp3")});
}

void SampleFilesTest::loadAddsSamplesOnceAndAsksEveryTime()
{
    TestEnvironment environment;
    const QString program = MakeProgramFolder(environment, {QStringLiteral("a.mp3"), QStringLiteral("b.mp3")});
    TestWindow window(program);
    window.Start();
    // Dialogs from start-up are dropped, so the count below covers only the two clicks.
    window.dialogs.shown.clear();

    ClickLoadSamples(window);
    ClickLoadSamples(window);

    // After two clicks each sample appears once: loading again adds no duplicates.
    QCOMPARE(window.ListTexts(), (QStringList{program + "/Samples/a.mp3", program + "/Samples/b.mp3"}));
    // Each click asks the question once, even the click that adds nothing.
    QCOMPARE(window.dialogs.shown.size(), 2);
    for (const auto& shown : std::as_const(window.dialogs.shown)) {
        QCOMPARE(shown.kind, ScriptedDialogs::Kind::Question);
        QCOMPARE(shown.title, QStringLiteral("Brevanto"));
        QCOMPARE(shown.text, Question);
    }
    // No answer is scripted here, and no folder is opened.
    QVERIFY(opened_.urls.isEmpty());
}

void SampleFilesTest::answerYesShowsTheSampleFolder()
{
    TestEnvironment environment;
    const QString program = MakeProgramFolder(environment, {QStringLiteral("a.mp3")});
    TestWindow window(program);
    window.Start();
    // This scripts a yes for the next yes/no question.
    window.dialogs.yesNoAnswers = {true};

    ClickLoadSamples(window);

    // The folder URL keeps its trailing slash and reaches the file: handler that init installed,
    // exactly once.
    QCOMPARE(opened_.urls, QList<QUrl>{QUrl::fromLocalFile(program + QStringLiteral("/Samples/"))});
    QCOMPARE(window.ListTexts(), QStringList{program + QStringLiteral("/Samples/a.mp3")});
}

void SampleFilesTest::loadSkipsDeletedSamplesAndIgnoresNewOnes()
{
    TestEnvironment environment;
    const QString program = MakeProgramFolder(environment, {QStringLiteral("a.mp3"), QStringLiteral("b.mp3")});
    TestWindow window(program);
    window.Start();
    // After the record is made, a.mp3 is deleted and c.mp3 is added. Loading works from the
    // record, not from a fresh scan of the folder.
    QFile::remove(program + QStringLiteral("/Samples/a.mp3"));
    MakeFile(program + QStringLiteral("/Samples/c.mp3"));

    ClickLoadSamples(window);

    // Only b.mp3 is listed: recorded files that no longer exist are skipped, and unrecorded files
    // are not added.
    QCOMPARE(window.ListTexts(), QStringList{program + QStringLiteral("/Samples/b.mp3")});
}

void SampleFilesTest::handEditedRecordAddsNothing_data()
{
    QTest::addColumn<QString>("snapshot");
    // Each row is stored as the raw Snapshot value, so unscrambling it does not give a list of the
    // sample files.
    QTest::newRow("plain text") << "not a record";
    QTest::newRow("a path in the clear") << "/etc/hostname";
    // Characters above code 255 cannot come from scrambling, which gives one character per byte in
    // the range 1 to 255.
    QTest::newRow("characters beyond one byte") << QStringLiteral("→ ☃ 𝄞");
}

void SampleFilesTest::handEditedRecordAddsNothing()
{
    QFETCH(QString, snapshot);
    TestEnvironment environment;
    // The value is stored before the program starts, so the first start finds a record and does
    // not write its own.
    environment.Store(QStringLiteral("Snapshot"), snapshot);
    const QString program = MakeProgramFolder(environment, {QStringLiteral("a.mp3")});
    TestWindow window(program);
    window.Start();
    window.dialogs.shown.clear();

    ClickLoadSamples(window);

    QCOMPARE(environment.Stored(QStringLiteral("Snapshot")), snapshot);
    // Nothing is added to the list, yet the question is still shown exactly once.
    QCOMPARE(window.ListTexts(), QStringList());
    QCOMPARE(window.dialogs.shown.size(), 1);
    QCOMPARE(window.dialogs.shown.first().text, Question);
}

void SampleFilesTest::builtSamplesHaveBassAndTreble()
{
    TestEnvironment environment;
    // With no folder given, the window uses the built program folder, so these are the real
    // samples from the build.
    TestWindow window;
    window.Start();
    ClickLoadSamples(window);

    const QStringList samples = window.ListTexts();
    // The build provides exactly three samples.
    QCOMPARE(samples.size(), 3);
    for (const QString& sample : samples) {
        QVERIFY2(sample.startsWith(QStringLiteral(BREVANTO_PROGRAM_DIR "/Samples/")), qPrintable(sample));
        QString duration;
        // soxi -D prints the duration in seconds, and it must exit with 0.
        QCOMPARE(RunTool(QStringLiteral("soxi"), {QStringLiteral("-D"), sample}, &duration), 0);
        QVERIFY2(duration.toDouble() >= 2 && duration.toDouble() <= 5, qPrintable(duration));
        // The low-pass band measures bass and the high-pass band measures treble. Each sample
        // needs audible energy in both bands so that both controls have something to act on.
        QVERIFY2(BandLevel(sample, QStringLiteral("-200")) > 0.02, qPrintable(sample));
        QVERIFY2(BandLevel(sample, QStringLiteral("4000")) > 0.01, qPrintable(sample));
    }
}

// QTEST_MAIN creates a QApplication, since the tests build widgets. It then runs each private slot
// in declaration order, with init and cleanup around each one.
QTEST_MAIN(SampleFilesTest)
#include "tst_sample_files.moc"
