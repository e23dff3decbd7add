// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeTool.h"
#include "FolderTree.h"
#include "TestEnvironment.h"
#include "TestWindow.h"
#include "app/CaptionProgressBar.h"
#include "tools/ToolDeployment.h"
#include "filelist/FileListView.h"
#include "platform/PrivateTempFolder.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <unistd.h>

namespace {
// These texts are compared word for word with the dialogs shown, so they must match the program's
// own strings exactly.
const QString SlidersMessage =
    QStringLiteral("The increase/decrease is set to 0. Please move slider to set increase/decrease and try again.");
const QString FolderMessage = QStringLiteral("Folder does not exist. Please select another folder.");

// The defaults pass the slider check (bass 3) and choose an output folder; folder and files start
// empty, so each test sets them.
struct Choices {
    int bass = 3;
    int treble = 0;
    QString bitrate = QStringLiteral("128 kbps");
    bool saveToFolder = true;
    QString folder;
    QStringList files;
};

// Starts the window, sets its controls to `choices`, and forgets what start-up showed.
void StartWith(TestWindow& window, const Choices& choices)
{
    window.Start();
    // Slider1 takes the bass value and Slider2 the treble value.
    window.Find<QSlider>(QStringLiteral("Slider1"))->setValue(choices.bass);
    window.Find<QSlider>(QStringLiteral("Slider2"))->setValue(choices.treble);
    auto* combo = window.Find<QComboBox>(QStringLiteral("Combo1"));
    // findText returns -1 for text the combo lacks, and setCurrentIndex(-1) then leaves no entry
    // chosen.
    combo->setCurrentIndex(combo->findText(choices.bitrate));
    // Option1 saves into the folder in Text1; Option2 saves beside the original.
    window.Find<QRadioButton>(choices.saveToFolder ? QStringLiteral("Option1") : QStringLiteral("Option2"))->setChecked(true);
    window.Find<QLineEdit>(QStringLiteral("Text1"))->setText(choices.folder);
    for (const QString& file : choices.files)
        window.Find<FileListView>(QStringLiteral("ListView1"))->Append(file);
    // Start-up dialogs are cleared so a test sees only what its own press brought.
    window.dialogs.shown.clear();
}

// The instance folder's entries, sorted by name and including system entries; tests expect only
// "ffmpeg" to remain after a batch.
QStringList InstanceFolderEntries()
{
    return QDir(InstanceFolder()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Click does not wait for the batch, so it can be used from timers while a batch is already
// running.
void Click(TestWindow& window)
{
    window.Find<QPushButton>(QStringLiteral("PushButton2"))->click();
}

// A press of "Start Converting", and the wait for the batch it starts.
void Press(TestWindow& window)
{
    Click(window);
    QVERIFY(window.WaitForBatchEnd());
}

// What the window shows while it works: every caption and value its bar is given, and for
// every caption whether the window showed the hourglass then.
class WindowWatch : public QObject {
public:
    // The window is captured by reference, so a WindowWatch must not outlive the TestWindow it
    // watches.
    explicit WindowWatch(TestWindow& window)
    {
        auto* bar = window.Find<CaptionProgressBar>(QStringLiteral("ProgressBar1"));
        connect(bar, &CaptionProgressBar::CaptionSet, this, [this, &window](const QString& caption) {
            captions.append(caption);
            // busy is appended with each caption, so busy[i] tells whether the window was busy
            // when captions[i] was set.
            busy.append(window.form->IsBusy());
        });
        connect(bar, &CaptionProgressBar::ExactValueSet, this, [this](double value) { values.append(value); });
    }

    QStringList captions;
    QList<bool> busy;
    QList<double> values;
};
}  // namespace

class BatchWindowTest : public QObject {
    Q_OBJECT

private slots:
    void validationMessagesComeInOrder_data();
    void validationMessagesComeInOrder();
    void fourFileBatchShowsItsProgressAndLeavesOnlyFfmpeg();
    void aSecondPressDuringABatchDoesNothing();
    void closingTheWindowEndsTheBatchAndKeepsInputs_data();
    void closingTheWindowEndsTheBatchAndKeepsInputs();
    void escapeStopsTheBatchAndTellsWhatWasDone();
    void missingToolsStopTheBatchBeforeTheFirstFile();
    void aLongFileCountsBehindItsNameAfterFiveSeconds();
    void theWindowStaysLiveWhileALargeResultIsChecked();
    void unusableTemporaryFolderIsReportedOnce_data();
    void unusableTemporaryFolderIsReportedOnce();
};

// Each row moves past one more check than the row before it, which shows the checks run in the
// order sliders, file list, folder, record.
void BatchWindowTest::validationMessagesComeInOrder_data()
{
    QTest::addColumn<int>("bass");
    QTest::addColumn<int>("treble");
    QTest::addColumn<bool>("withFile");
    QTest::addColumn<bool>("saveToFolder");
    QTest::addColumn<bool>("recordable");  // the record of batches can be kept
    QTest::addColumn<QStringList>("messages");  // "STATE" for the record's folder
    // The sliders at 0 and an empty list both fail, yet only the sliders message must appear.
    QTest::newRow("sliders at 0 come first") << 0 << 0 << false << true << false << QStringList{SlidersMessage};
    QTest::newRow("then the empty list") << 3 << 0 << false << true << false
                                         << QStringList{QStringLiteral("No files added.")};
    // Bass 0 with treble -2 passes the slider check, which fails only when both are 0; with a file
    // added, the folder that does not exist is refused next.
    QTest::newRow("then the folder") << 0 << -2 << true << true << false << QStringList{FolderMessage};
    // The folder never exists, yet beside the original it is never checked and the batch
    // completes.
    QTest::newRow("no folder check beside the original")
        << 2 << 0 << true << false << true << QStringList{QStringLiteral("Done.")};
    // A plain file written at the journal folder's path blocks the record, and the batch stops
    // before any file is touched.
    QTest::newRow("beside the original, then the record")
        << 2 << 0 << true << false << false
        << QStringList{QStringLiteral("Cannot keep the record of this batch in STATE: a file stands in the folder's "
                                      "place; no file was changed.")};
}

void BatchWindowTest::validationMessagesComeInOrder()
{
    QFETCH(int, bass);
    QFETCH(int, treble);
    QFETCH(bool, withFile);
    QFETCH(bool, saveToFolder);
    QFETCH(bool, recordable);
    QFETCH(QStringList, messages);
    TestEnvironment environment;
    if (!recordable)
        WriteFile(environment.JournalFolder(), "a file where the folder should be");
    messages.replaceInStrings(QStringLiteral("STATE"), environment.JournalFolder());
    TestWindow window;
    Choices choices;
    choices.bass = bass;
    choices.treble = treble;
    choices.saveToFolder = saveToFolder;
    // The chosen folder never exists, so any row that reaches the folder check fails it.
    choices.folder = environment.Root() + QStringLiteral("/no such folder/");
    if (withFile)
        choices.files = Tones(environment, {QStringLiteral("song.mp3")});
    StartWith(window, choices);
    Press(window);
    QCOMPARE(window.dialogs.MessageTexts(), messages);
    // Every dialog, messages and "Done." alike, must carry the program's title and no icon.
    for (const ScriptedDialogs::Shown& shown : window.dialogs.shown) {
        QCOMPARE(shown.title, QStringLiteral("Brevanto"));
        QCOMPARE(shown.icon, Dialogs::Icon::None);
    }
    QVERIFY(!window.form->IsConverting());
    QVERIFY(!window.form->IsBusy());
    // When validation refuses, the private folder inside TEMP must never have been created.
    if (messages.first() != QStringLiteral("Done."))
        QVERIFY(!QFileInfo::exists(TestEnvironment::PrivateFolderIn(environment.Temp())));
}

void BatchWindowTest::fourFileBatchShowsItsProgressAndLeavesOnlyFfmpeg()
{
    TestEnvironment environment;
    TestWindow window;
    Choices choices;
    choices.bitrate = QStringLiteral("Same bit rate as input file");
    choices.folder = environment.Path(QStringLiteral("out/"));
    choices.files = Tones(environment, {"a.mp3", "b.mp3", "c.mp3", "d.mp3"});
    StartWith(window, choices);

    WindowWatch watch(window);
    Press(window);

    QCOMPARE(window.dialogs.MessageTexts(), QStringList{QStringLiteral("Done.")});
    // The bar moves 25 points per finished file and falls back to 0 at the end, giving five values
    // for four files.
    QCOMPARE(watch.values, (QList<double>{25, 50, 75, 100, 0}));
    // The hourglass stays until the batch is over; its closing caption comes with the arrow.
    QCOMPARE(watch.busy, QList<bool>(watch.busy.size() - 1, true) << false);
    // Each file's caption counts it among the batch's; the time left, once known, is worded
    // after the count.
    QStringList counted = watch.captions;
    // The time-left part varies with machine speed, so it is cut: "Processing: a.mp3 (1 of 4,
    // about 2 minutes left)" becomes "Processing: a.mp3 (1 of 4)".
    counted.replaceInStrings(QRegularExpression(QStringLiteral(", (less than a minute|about .*) left\\)$")),
                             QStringLiteral(")"));
    QCOMPARE(counted, (QStringList{"Processing: a.mp3 (1 of 4)", "Processing: b.mp3 (2 of 4)",
                                   "Processing: c.mp3 (3 of 4)", "Processing: d.mp3 (4 of 4)", "Progress Bar"}));
    auto* bar = window.Find<CaptionProgressBar>(QStringLiteral("ProgressBar1"));
    // After the batch the bar is back at its idle caption and value.
    QCOMPARE(bar->Caption(), QStringLiteral("Progress Bar"));
    QCOMPARE(bar->ExactValue(), 0.0);
    QVERIFY(!window.form->IsBusy());
    QCOMPARE(QDir(choices.folder).entryList(QDir::Files), (QStringList{"a.mp3", "b.mp3", "c.mp3", "d.mp3"}));
    // Only ffmpeg may stay in the instance folder; any other working file left there fails the
    // test.
    QCOMPARE(InstanceFolderEntries(), QStringList{QStringLiteral("ffmpeg")});
}

void BatchWindowTest::aSecondPressDuringABatchDoesNothing()
{
    TestEnvironment environment;
    const QString log = environment.FencedToolFile(QStringLiteral("sox.log"));
    const QString bin = environment.Path(QStringLiteral("bin"));
    // Each run appends "run" to the log and then sleeps 0.4 s, so 200 ms after the press the first
    // file is still converting.
    WriteFakeSox(bin, QStringLiteral("echo run >> '%1'; sleep 0.4; exec \"$sox\" \"$@\"").arg(log));
    Choices choices;
    choices.folder = environment.Path(QStringLiteral("out/"));
    choices.files = Tones(environment, {"a.mp3", "b.mp3"});
    const PathPrepend path(bin);
    TestWindow window;
    StartWith(window, choices);

    bool convertingMeanwhile = false;
    bool busyMeanwhile = false;
    // The timer fires inside the batch's own wait; it records the window's state and clicks again
    // while the batch runs.
    QTimer::singleShot(200, window.form.get(), [&] {
        convertingMeanwhile = window.form->IsConverting();
        busyMeanwhile = window.form->IsBusy();
        Click(window);
    });
    Press(window);
    QVERIFY(convertingMeanwhile);
    QVERIFY(busyMeanwhile);
    QCOMPARE(window.dialogs.MessageTexts(), QStringList{QStringLiteral("Done.")});
    QFile logFile(log);
    QVERIFY(logFile.open(QIODevice::ReadOnly));
    // Exactly two runs for two files means the second click started nothing; a second batch would
    // have added more lines.
    QCOMPARE(logFile.readAll(), QByteArray("run\nrun\n"));
    QVERIFY(!window.form->IsConverting());
    QVERIFY(!window.form->IsBusy());

    // Once the batch is over, the button works again and gives a second "Done.".
    Press(window);
    QCOMPARE(window.dialogs.MessageTexts(), (QStringList{"Done.", "Done."}));
}

void BatchWindowTest::closingTheWindowEndsTheBatchAndKeepsInputs_data()
{
    QTest::addColumn<bool>("saveToFolder");
    QTest::newRow("into an output folder") << true;
    QTest::newRow("in place") << false;
}

void BatchWindowTest::closingTheWindowEndsTheBatchAndKeepsInputs()
{
    QFETCH(bool, saveToFolder);
    TestEnvironment environment;
    const QString bin = environment.Path(QStringLiteral("bin"));
    const QString pidFile = environment.FencedToolFile(QStringLiteral("sox.pid"));
    // A sox that leaves half a result and then hangs until it is ended.
    WriteFakeSox(bin, QStringLiteral("echo $$ > '%1'; echo half > \"$target\"; exec sleep 30").arg(pidFile));
    Choices choices;
    choices.bass = 30;
    choices.saveToFolder = saveToFolder;
    choices.folder = environment.Path(QStringLiteral("out/"));
    choices.files = Tones(environment, {"a.mp3", "b.mp3"});
    const PathPrepend path(bin);
    TestWindow window;
    StartWith(window, choices);
    // The input bytes are taken before the batch so they can be compared after the window closes.
    QMap<QString, QByteArray> inputs;
    for (const QString& file : choices.files)
        inputs[file] = Contents(file);

    // The whole program as it runs: the press and the close come through its event loop,
    // which must end by itself once the window is gone.
    QTimer::singleShot(0, window.form.get(), [&] { Click(window); });
    // The close comes 500 ms after the press, while the fake sox is still in its 30 s sleep.
    QTimer::singleShot(500, window.form.get(), [&] { window.form->close(); });
    // The 10 s bound is well under sox's 30 s sleep, so the loop can end in time only if the
    // hanging sox is ended rather than waited for.
    QVERIFY(EventLoopEndsWithin(10000));

    QVERIFY(!window.form->isVisible());
    QVERIFY(!window.form->IsConverting());
    const pid_t sox = Contents(pidFile).trimmed().toInt();
    QVERIFY(sox > 0);
    // Signal 0 only asks whether the process exists; a non-zero return means the sox is gone.
    QVERIFY(kill(sox, 0) != 0);
    // Closing shows no dialog at all, neither a question nor a closing message.
    QCOMPARE(window.dialogs.MessageTexts(), QStringList());
    // The half result sox wrote must be gone in both rows, and the inputs must keep their names
    // and bytes.
    QCOMPARE(QDir(choices.folder).entryList(QDir::Files), QStringList());
    QCOMPARE(QDir(environment.Root() + QStringLiteral("/in")).entryList(QDir::Files), (QStringList{"a.mp3", "b.mp3"}));
    for (const QString& file : choices.files)
        QCOMPARE(Contents(file), inputs.value(file));
    QCOMPARE(InstanceFolderEntries(), QStringList{QStringLiteral("ffmpeg")});
}

void BatchWindowTest::escapeStopsTheBatchAndTellsWhatWasDone()
{
    TestEnvironment environment;
    const QString bin = environment.Path(QStringLiteral("bin"));
    const QString pidFile = environment.FencedToolFile(QStringLiteral("sox.pid"));
    // b.mp3, the one at 48 kHz, leaves half a result and hangs until it is ended; a.mp3 converts.
    WriteSoxThatHangsOn(bin, QStringLiteral("48000"), pidFile);
    Choices choices;
    choices.saveToFolder = false;
    choices.files = Tones(environment, {"a.mp3", "b.mp3"});
    // b.mp3 is made again at 48000 Hz so that only its conversion hangs.
    MakeMp3(choices.files[1], {QStringLiteral("1"), QStringLiteral("sine"), QStringLiteral("440")}, 128, 48000);
    const PathPrepend path(bin);
    TestWindow window;
    StartWith(window, choices);
    // The window must be active for the Escape key click to reach it.
    QVERIFY(QTest::qWaitForWindowActive(window.form.get()));
    const QByteArray bBefore = Contents(choices.files[1]);
    const QByteArray aBefore = Contents(choices.files[0]);
    // Answers are used in order: the first Stop question gets No and the batch goes on, the second
    // gets Yes.
    window.dialogs.yesNoAnswers = {false, true};

    // Esc once both files are under way and a.mp3 is done: first answered No, then Yes.
    QTimer poll;
    int asked = 0;
    connect(&poll, &QTimer::timeout, [&] {
        // Escape is sent only once b.mp3's sox has written its pid and a.mp3's bytes have changed,
        // i.e. a.mp3 is converted in place.
        if (!QFileInfo::exists(pidFile) || Contents(choices.files[0]) == aBefore)
            return;
        QTest::keyClick(window.form.get(), Qt::Key_Escape);
        // After the second Escape the poll stops, so no third question is asked.
        if (++asked == 2)
            poll.stop();
    });
    poll.start(100);
    Press(window);

    QCOMPARE(asked, 2);
    // Two questions and one closing message; a third question or a "Done." would change the count.
    QCOMPARE(window.dialogs.shown.size(), 3);
    for (int i : {0, 1}) {
        QCOMPARE(window.dialogs.shown[i].kind, ScriptedDialogs::Kind::Question);
        QCOMPARE(window.dialogs.shown[i].text, QStringLiteral("Stop converting? Files already converted are kept."));
    }
    // The closing message counts only a.mp3 and carries a warning icon.
    QCOMPARE(window.dialogs.shown[2].text, QStringLiteral("Converting was stopped. 1 of 2 files were converted."));
    QCOMPARE(window.dialogs.shown[2].icon, Dialogs::Icon::Warning);
    QVERIFY(!window.form->IsConverting());
    QVERIFY(!window.form->IsBusy());
    // Stopping ended the hung sox; its pid no longer names a process.
    QVERIFY(kill(Contents(pidFile).trimmed().toInt(), 0) != 0);
    // a.mp3 was converted in place and stays so; b.mp3 is as it was, with nothing beside it.
    QVERIFY(Contents(choices.files[0]) != aBefore);
    QCOMPARE(Contents(choices.files[1]), bBefore);
    QCOMPARE(QDir(environment.Root() + QStringLiteral("/in")).entryList(QDir::Files), (QStringList{"a.mp3", "b.mp3"}));
    QCOMPARE(InstanceFolderEntries(), QStringList{QStringLiteral("ffmpeg")});
    // Esc without a batch asks nothing.
    QTest::keyClick(window.form.get(), Qt::Key_Escape);
    QCOMPARE(window.dialogs.shown.size(), 3);
}

void BatchWindowTest::missingToolsStopTheBatchBeforeTheFirstFile()
{
    TestEnvironment environment;
    const QString bin = environment.Path(QStringLiteral("bin"));
    // bin holds only a link to the installed ffmpeg, so sox cannot be found there.
    MakeLink(InstalledTool(QStringLiteral("ffmpeg")), bin + QStringLiteral("/ffmpeg"));
    TestWindow window;
    Choices choices;
    choices.folder = environment.Path(QStringLiteral("out/"));
    choices.files = Tones(environment, {"a.mp3"});
    StartWith(window, choices);
    {
        // The block ends the PathPrepend before the checks; the batch must stop with
        // MissingToolsMessage and write nothing.
        const PathPrepend path(bin, PathPrepend::Alone);
        Press(window);
    }
    QCOMPARE(window.dialogs.MessageTexts(), QStringList{MissingToolsMessage});
    QCOMPARE(QDir(choices.folder).entryList(QDir::Files), QStringList());
    QVERIFY(!window.form->IsBusy());
    QVERIFY(!window.form->IsConverting());
}

void BatchWindowTest::aLongFileCountsBehindItsNameAfterFiveSeconds()
{
    // sox runs until the count has gone on for a few cycles, however slow the machine.
    TestEnvironment environment;
    const QString bin = environment.Path(QStringLiteral("bin"));
    const QString go = environment.FencedToolFile(QStringLiteral("go"));
    // The fake sox loops until the go file exists and then runs the real sox, so the test decides
    // when the file ends.
    WriteFakeSox(bin, QStringLiteral("while [ ! -e '%1' ]; do sleep 0.05; done; exec \"$sox\" \"$@\"").arg(go));
    Choices choices;
    choices.folder = environment.Path(QStringLiteral("out/"));
    choices.files = Tones(environment, {"a.mp3"});
    const PathPrepend path(bin);
    TestWindow window;
    StartWith(window, choices);
    WindowWatch watch(window);
    QElapsedTimer clock;
    qint64 firstCountAt = -1;
    QTimer look;
    connect(&look, &QTimer::timeout, this, [&] {
        // The first caption names the file; the second is the first one with a count, and its time
        // is recorded.
        if (firstCountAt < 0 && watch.captions.size() > 1)
            firstCountAt = clock.elapsed();
        // Four captions mean the first plus three counts, after which go is made and sox is let
        // through.
        if (watch.captions.size() >= 4)
            MakeFile(go);
    });
    look.start(10);
    clock.start();
    Press(window);

    // Fifty cycles of 100 ms pass before the count shows; a slow machine only makes them longer.
    QVERIFY2(firstCountAt >= 4900, qPrintable(QString::number(firstCountAt)));
    QCOMPARE(watch.captions.first(), QStringLiteral("Processing: a.mp3 (1 of 1)"));
    for (qsizetype i = 1; i + 1 < watch.captions.size(); ++i)
        QCOMPARE(watch.captions.at(i), QStringLiteral("Processing: a.mp3, Please wait.. %1 (1 of 1)").arg(i - 1));
    QCOMPARE(watch.captions.last(), QStringLiteral("Progress Bar"));
    QCOMPARE(window.dialogs.MessageTexts(), QStringList{QStringLiteral("Done.")});
}

void BatchWindowTest::theWindowStaysLiveWhileALargeResultIsChecked()
{
    // A sox that reads the decoded input and writes a copy of it: the result is three hours of
    // audio at once, whose every frame the checks read before it takes its name. (Fenced, sox
    // reads no file of the user's; the copy waits in the folder it may use.)
    TestEnvironment environment;
    const QString bin = environment.Path(QStringLiteral("bin"));
    const QString copied = environment.FencedToolFile(QStringLiteral("copied"));
    const QString copy = environment.FencedToolFile(QStringLiteral("hours.mp3"));
    // The fake sox reads its input to the end, copies the fenced file to its target and only then
    // creates the marker.
    WriteFakeSox(bin, QStringLiteral("cat > /dev/null && cp '%1' \"$target\" && : > '%2'").arg(copy, copied));
    const QString minute = environment.Path(QStringLiteral("minute.mp3"));
    // One minute at 32 kbps, repeated 180 times below, makes a three-hour input.
    MakeMp3(minute, {QStringLiteral("60"), QStringLiteral("sine"), QStringLiteral("440")}, 32);
    Choices choices;
    choices.folder = environment.Path(QStringLiteral("out/"));
    choices.files = {environment.Path(QStringLiteral("in/hours.mp3"))};
    WriteFile(choices.files.first(), Contents(minute).repeated(180));
    // The copy sox hands back equals the input, so the result is just as long.
    WriteFile(copy, Contents(choices.files.first()));
    const PathPrepend path(bin);
    TestWindow window;
    StartWith(window, choices);

    // The window's thread ticks every 20 ms; the longest gap while the result is checked is
    // the longest the window could not answer the user.
    QElapsedTimer sinceTick;
    QElapsedTimer checking;
    qint64 longestGap = 0;
    QTimer tick;
    // A precise timer keeps coarse timer slack out of the gaps measured.
    tick.setTimerType(Qt::PreciseTimer);
    connect(&tick, &QTimer::timeout, this, [&] {
        // Measuring starts once the marker exists, i.e. once sox is done and the result is being
        // checked.
        if (!checking.isValid() && QFileInfo::exists(copied)) {
            checking.start();
            sinceTick.start();
        }
        // restart returns the time since the last tick and starts the next interval; only ticks
        // while the batch runs count.
        if (checking.isValid() && window.form->IsConverting())
            longestGap = std::max(longestGap, sinceTick.restart());
    });
    tick.start(20);
    Press(window);
    const qint64 checkMs = checking.elapsed();
    tick.stop();

    QCOMPARE(window.dialogs.MessageTexts(), QStringList{QStringLiteral("Done.")});
    // The whole copy took the result's name, its gapless timing in front of it.
    QVERIFY(QFileInfo(choices.folder + QStringLiteral("hours.mp3")).size() > QFileInfo(choices.files.first()).size());
    qInfo("the checks took %lld ms; the window's longest wait meanwhile was %lld ms", checkMs, longestGap);
    // Checks that ran on the window's thread would hold it for as long as they take; a busy
    // machine makes both the checks and the window's waits longer.
    QVERIFY2(checkMs >= 300, qPrintable(QString::number(checkMs)));
    // For example, checks lasting 900 ms allow no gap of 300 ms or more; checks held on the
    // window's thread would make one gap about as long as the checks.
    QVERIFY2(longestGap < checkMs / 3, qPrintable(QString::number(longestGap)));
}

void BatchWindowTest::unusableTemporaryFolderIsReportedOnce_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");  // what the message says after the folder's name
    // A symbolic link and another user's folder both get this same reason.
    const QString notSafe = QStringLiteral(" is not safe for the program's working files: it is not a folder of your own. "
                                           "Remove it, or set TEMP to another folder.");
    QTest::newRow("symbolic link") << "link" << notSafe;
    QTest::newRow("another user's folder") << "foreign" << notSafe;
    const auto cannotHold = [](const char* why) {
        return QStringLiteral(" cannot hold the program's working files: ") + QLatin1String(why)
               + QStringLiteral(". Set TEMP to a folder of your own that you can write to.");
    };
    // Even root cannot make folders in /sys; anyone else meets a read-only folder of their own.
    QTest::newRow("TEMP not writable") << "unwritable"
                                       << cannotHold(getuid() == 0 ? "Operation not permitted" : "Permission denied");
    QTest::newRow("TEMP a plain file") << "file" << cannotHold("Not a directory");
}

void BatchWindowTest::unusableTemporaryFolderIsReportedOnce()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    TestEnvironment environment;
    const QString elsewhere = environment.Path(QStringLiteral("elsewhere/"));
    // By default the private folder sits in the environment's TEMP; the link and foreign rows put
    // a foreign entry there, pointing at elsewhere.
    QString folder = TestEnvironment::PrivateFolderIn(environment.Temp());
    if (kind == QStringLiteral("link") || kind == QStringLiteral("foreign")) {
        // A false return skips the row, since changing a folder's owner needs root.
        if (!MakeForeignEntry(kind, folder, elsewhere))
            QSKIP("changing a folder's owner needs root");
    } else {
        QString temp = environment.Path(QStringLiteral("plain"));
        if (kind == QStringLiteral("file")) {
            MakeFile(temp);
        } else if (getuid() == 0) {
            temp = QStringLiteral("/sys");
        } else {
            QVERIFY(QDir().mkdir(temp));
            // Read and enter permission only, without write, so the folder cannot be created
            // inside it.
            QVERIFY(QFile::setPermissions(temp, QFile::ReadOwner | QFile::ExeOwner));
        }
        // TEMP is changed for this process, and the expected folder name follows it.
        qputenv("TEMP", temp.toUtf8());
        folder = TestEnvironment::PrivateFolderIn(temp);
    }
    TestWindow window;
    Choices choices;
    choices.folder = environment.Path(QStringLiteral("out/"));
    choices.files = Tones(environment, {"a.mp3"});
    StartWith(window, choices);
    Press(window);
    // The single message must name the private folder, then give the row's reason, then the fixed
    // trailer, word for word.
    QCOMPARE(window.dialogs.MessageTexts(),
             QStringList{QStringLiteral("The folder ") + folder + reason
                         + QStringLiteral("\r\nin Brevanto2021/08/31.Form1.PushButton2_Click at line 104\r\rPlease email "
                                          "screenshot of this message to support@brevanto.com")});
    QCOMPARE(QDir(choices.folder).entryList(QDir::Files), QStringList());
    // Nothing may be written into elsewhere, which the link or foreign entry points to.
    QCOMPARE(QDir(elsewhere).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot), QStringList());
    // After the refusal the window is neither busy nor converting, and the output folder holds no
    // file.
    QVERIFY(!window.form->IsBusy());
    QVERIFY(!window.form->IsConverting());
}

QTEST_MAIN(BatchWindowTest)
#include "tst_batch_window.moc"
