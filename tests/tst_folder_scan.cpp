// SPDX-License-Identifier: GPL-3.0-or-later
#include "AtEveryPump.h"
#include "FolderTree.h"
#include "TestEnvironment.h"
#include "TestWindow.h"
#include "filelist/FileListView.h"

#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>


// "Add All MP3 File(s) In Folder" through the real window, on real folders.
class FolderScanTest : public QObject {
    Q_OBJECT

private slots:
    void scanAsksThenAddsLevelByLevel();
    void extensionDecidesWhatIsAdded_data();
    void extensionDecidesWhatIsAdded();
    void cancelledQuestionsChangeNothing_data();
    void cancelledQuestionsChangeNothing();
    void windowIsBusyDuringTheWalk();
    void folderVanishingDuringTheWalkIsPassedBySilently_data();
    void folderVanishingDuringTheWalkIsPassedBySilently();
    void closingTheWindowEndsALongWalk();
};

namespace {
// Compared character for character with the input box's text, so any change to the window's
// wording must be made here as well; the two carriage returns are part of that text.
const QString ExtensionPrompt = QStringLiteral(
    "Enter file extension to load:\r\r(* for all files, txt for all txt files, doc for all doc files, etc.)");

// The scan runs inside this click: the callers check dialogs and the list straight after it
// returns, so the questions and the whole walk are over by then.
void ClickAddFolder(const TestWindow& window)
{
    QTest::mouseClick(window.Find<QPushButton>(QStringLiteral("PushButton3")), Qt::LeftButton);
}

// A small library: files at the top, in a sub-folder and two levels down.
QString MakeLibrary(const TestEnvironment& environment)
{
    const QString root = environment.Path(QStringLiteral("My Music"));
    // The expected lists never include "~temp.mp3" or ".hidden.mp3", whatever the extension.
    // "cover" has no extension, so only "*" adds it, and "notes.txt" needs "txt" or "*".
    for (const char* name : {"b.mp3", "A.MP3", "~temp.mp3", "notes.txt", "cover", "Album/c.mp3", "Album/Disc 2/d.mp3",
                             ".hidden.mp3"})
        MakeFile(root + u'/' + QString::fromLatin1(name));
    return root;
}
}  // namespace

// Each scripted list holds two answers because the button is clicked twice and each click takes
// one input answer and one folder answer.
void FolderScanTest::scanAsksThenAddsLevelByLevel()
{
    TestEnvironment environment;
    const QString root = MakeLibrary(environment);
    TestWindow window;
    window.Start();
    // Clears what Start showed, so that entries 0 and 1 are this click's input box and folder
    // browser.
    window.dialogs.shown.clear();
    window.dialogs.inputAnswers = {QStringLiteral("mp3"), QStringLiteral("mp3")};
    window.dialogs.folderAnswers = {root, root};

    ClickAddFolder(window);

    QCOMPARE(window.dialogs.shown.size(), 2);
    const auto& input = window.dialogs.shown.at(0);
    QCOMPARE(input.kind, ScriptedDialogs::Kind::Input);
    QCOMPARE(input.title, QStringLiteral("Brevanto"));
    QCOMPARE(input.text, ExtensionPrompt);
    QCOMPARE(input.extra, QStringLiteral("mp3"));
    const auto& browser = window.dialogs.shown.at(1);
    QCOMPARE(browser.kind, ScriptedDialogs::Kind::BrowseForFolder);
    QCOMPARE(browser.title, QStringLiteral("Please select folder:"));
    // The first browse has no starting folder, because no "LastFolder" has been stored yet.
    QCOMPARE(browser.extra, QString());
    QCOMPARE(environment.Stored(QStringLiteral("Extension")), QStringLiteral("mp3"));
    QCOMPARE(environment.Stored(QStringLiteral("LastFolder")), root);
    // A folder's own files come before its sub-folders' files, and deeper levels come later still.
    // For example, root's A.MP3 and b.mp3 come first, then Album/c.mp3, then Album/Disc 2/d.mp3.
    const QStringList once{root + "/A.MP3", root + "/b.mp3", root + "/Album/c.mp3", root + "/Album/Disc 2/d.mp3"};
    QCOMPARE(window.ListTexts(), once);
    QVERIFY(!window.form->IsBusy());

    // The next scan starts where the last one ended, and adds every file again.
    ClickAddFolder(window);
    // Entries 2 and 3 are the second click's input box and browser, so entry 3 shows the browser
    // opening at the stored folder.
    QCOMPARE(window.dialogs.shown.at(3).extra, root);
    // A second scan of the same folder adds the same four paths again after the first four.
    QCOMPARE(window.ListTexts(), once + once);
}

void FolderScanTest::extensionDecidesWhatIsAdded_data()
{
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("every file") << "*" << QStringList{"A.MP3", "b.mp3", "cover", "notes.txt", "Album/c.mp3",
                                                      "Album/Disc 2/d.mp3"};
    QTest::newRow("txt") << "txt" << QStringList{"notes.txt"};
    QTest::newRow("upper case") << "MP3" << QStringList{"A.MP3", "b.mp3", "Album/c.mp3", "Album/Disc 2/d.mp3"};
    // The text is stored exactly as typed, yet it matches no file, so the list stays empty.
    QTest::newRow("with a leading dot, as typed") << ".mp3" << QStringList{};
}

void FolderScanTest::extensionDecidesWhatIsAdded()
{
    QFETCH(QString, extension);
    QFETCH(QStringList, names);
    TestEnvironment environment;
    const QString root = MakeLibrary(environment);
    TestWindow window;
    window.Start();
    window.dialogs.inputAnswers = {extension};
    window.dialogs.folderAnswers = {root};

    ClickAddFolder(window);

    QStringList expected;
    for (const QString& name : names)
        expected.append(root + u'/' + name);
    QCOMPARE(window.ListTexts(), expected);
    QCOMPARE(environment.Stored(QStringLiteral("Extension")), extension);
}

void FolderScanTest::cancelledQuestionsChangeNothing_data()
{
    QTest::addColumn<QStringList>("extensionAnswers");
    QTest::addColumn<QString>("storedExtension");
    QTest::addColumn<bool>("browserShown");
    // An empty answer list cancels the input box. The stored "wav" stays and no browser opens.
    QTest::newRow("extension box cancelled") << QStringList{} << "wav" << false;
    // With no folder answer the browser is cancelled, but "ogg" has already been stored by then.
    QTest::newRow("browser cancelled") << QStringList{"ogg"} << "ogg" << true;
}

void FolderScanTest::cancelledQuestionsChangeNothing()
{
    QFETCH(QStringList, extensionAnswers);
    QFETCH(QString, storedExtension);
    QFETCH(bool, browserShown);
    TestEnvironment environment;
    const QString root = MakeLibrary(environment);
    environment.Store(QStringLiteral("Extension"), QStringLiteral("wav"));
    environment.Store(QStringLiteral("LastFolder"), root);
    TestWindow window;
    window.Start();
    window.dialogs.shown.clear();
    window.dialogs.inputAnswers = extensionAnswers;

    ClickAddFolder(window);

    // The input box is pre-filled with the extension stored before the window started.
    QCOMPARE(window.dialogs.shown.first().extra, QStringLiteral("wav"));
    QCOMPARE(window.dialogs.shown.size(), browserShown ? 2 : 1);
    QCOMPARE(environment.Stored(QStringLiteral("Extension")), storedExtension);
    QCOMPARE(environment.Stored(QStringLiteral("LastFolder")), root);
    QCOMPARE(window.ListTexts(), QStringList());
    QVERIFY(!window.form->IsBusy());
}

// The first click fills the list with four files so that there is an item to select and try to
// delete.
void FolderScanTest::windowIsBusyDuringTheWalk()
{
    TestEnvironment environment;
    const QString root = MakeLibrary(environment);
    TestWindow window;
    window.Start();
    window.dialogs.inputAnswers = {QStringLiteral("mp3"), QStringLiteral("mp3")};
    window.dialogs.folderAnswers = {root, root};
    ClickAddFolder(window);
    auto* list = window.Find<FileListView>(QStringLiteral("ListView1"));
    list->setCurrentItem(list->topLevelItem(0));

    // The walk lets the window handle its events: Delete is pressed while it runs.
    bool busyDuringWalk = false;
    // A zero-delay timer fires at the first event processing, which happens inside the second
    // click's walk.
    QTimer::singleShot(0, list, [&] {
        busyDuringWalk = window.form->IsBusy();
        QTest::keyClick(list, Qt::Key_Delete);
    });
    ClickAddFolder(window);

    QVERIFY(busyDuringWalk);
    // Eight means the Delete pressed during the walk removed nothing: four files from each scan
    // remain.
    QCOMPARE(list->Count(), 8);
    QVERIFY(!window.form->IsBusy());
    QTest::keyClick(list, Qt::Key_Delete);
    // Once the walk is over, the same key removes the selected item.
    QCOMPARE(list->Count(), 7);
}

void FolderScanTest::folderVanishingDuringTheWalkIsPassedBySilently_data()
{
    QTest::addColumn<QString>("vanishing");  // inside the library; empty: the library itself
    QTest::addColumn<QStringList>("remaining");
    // Removing Album also removes Disc 2, so c.mp3 and d.mp3 are gone and Other/e.mp3 still
    // remains.
    QTest::newRow("a sub-folder") << "Album" << QStringList{"A.MP3", "b.mp3", "Other/e.mp3"};
    QTest::newRow("a folder two levels down") << "Album/Disc 2" << QStringList{"A.MP3", "b.mp3", "Album/c.mp3",
                                                                               "Other/e.mp3"};
    // The list must stay empty at every moment the chosen folder is removed, including the last
    // one.
    QTest::newRow("the chosen folder") << "" << QStringList{};
}

// Folders come and go while the walk lets the window handle its events (under /proc all the
// time): whichever moment one vanishes at, it is passed by without a word.
void FolderScanTest::folderVanishingDuringTheWalkIsPassedBySilently()
{
    QFETCH(QString, vanishing);
    QFETCH(QStringList, remaining);
    TestEnvironment environment;
    const auto makeLibrary = [&] {
        const QString library = MakeLibrary(environment);
        MakeFile(library + QStringLiteral("/Other/e.mp3"));
        return library;
    };
    const QString library = makeLibrary();
    TestWindow window;
    window.Start();
    // This is the busy check given to each AtEveryPump below, tying its pumps to the time the scan
    // is running.
    const auto walking = [&] { return window.form->IsBusy(); };
    int walkPumps = 0;
    {
        window.dialogs.inputAnswers = {QStringLiteral("mp3")};
        window.dialogs.folderAnswers = {library};
        // An undisturbed first scan measures how many pumps a whole walk takes; that number bounds
        // the moments tried below.
        const AtEveryPump counter(walking, [](int) {});
        ClickAddFolder(window);
        walkPumps = counter.Pumps();
    }
    // This guarantees the loop below tries at least eight different moments.
    QVERIFY(walkPumps >= 8);

    const QString gone = vanishing.isEmpty() ? library : library + u'/' + vanishing;
    for (int moment = 1; moment <= walkPumps; ++moment) {
        // Every moment starts from a freshly made library, because the previous round removed part
        // of it.
        QDir(library).removeRecursively();
        makeLibrary();
        // PushButton4 empties the list, so that each round's expected list holds only that round's
        // files.
        window.Find<QPushButton>(QStringLiteral("PushButton4"))->click();
        window.dialogs.shown.clear();
        // The answers are loaded again because each scan consumes the ones it uses.
        window.dialogs.inputAnswers = {QStringLiteral("mp3")};
        window.dialogs.folderAnswers = {library};
        // Pump numbers are compared with the loop's moment, which runs from 1 to walkPumps, so the
        // removal happens at exactly one pump of the walk.
        const AtEveryPump remover(walking, [&](int pump) {
            if (pump == moment)
                QDir(gone).removeRecursively();
        });
        ClickAddFolder(window);
        // No message box may appear; the failure text names the moment and joins all the messages
        // that were shown.
        QVERIFY2(window.dialogs.MessageTexts().isEmpty(),
                 qPrintable(QStringLiteral("at pump %1: ").arg(moment) + window.dialogs.MessageTexts().join(u'|')));
        QStringList expected;
        for (const QString& name : remaining)
            expected.append(library + u'/' + name);
        QCOMPARE(window.ListTexts(), expected);
        QVERIFY(!window.form->IsBusy());
    }
}

// The whole program as it runs: the scan's click and the close come through its event loop.
void FolderScanTest::closingTheWindowEndsALongWalk()
{
    TestEnvironment environment;
    const QString root = environment.Path(QStringLiteral("Big"));
    // This makes 111 folders: the root, 10 below it, and 100 at the second level. Only 0/0 holds a
    // file.
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j)
            QVERIFY(QDir().mkpath(QStringLiteral("%1/%2/%3").arg(root).arg(i).arg(j)));
    MakeFile(root + QStringLiteral("/0/0/song.mp3"));
    TestWindow window;
    window.Start();
    window.dialogs.inputAnswers = {QStringLiteral("mp3")};
    window.dialogs.folderAnswers = {root};
    const auto walking = [&] { return window.form->IsBusy(); };

    // A slow disk: every folder the walk meets costs it ten milliseconds, seconds in all.
    bool busyAtClose = false;
    int pumpsAtClose = 0;
    int pumpsAfterClose = 0;
    const AtEveryPump slowDisk(walking, [&](int) {
        QThread::msleep(10);
        // Counts the pumps that still happen after the window has been hidden.
        if (!window.form->isVisible())
            ++pumpsAfterClose;
    });
    QElapsedTimer sinceClose;
    // Both the click and the close are posted, so they run inside the program's own loop started
    // by EventLoopEndsWithin.
    QTimer::singleShot(0, window.form.get(), [&] { ClickAddFolder(window); });
    // At 300 ms the walk, slowed by ten milliseconds a pump, should still be running; the checks
    // below assert this with busyAtClose and more than five pumps.
    QTimer::singleShot(300, window.form.get(), [&] {
        busyAtClose = window.form->IsBusy();
        pumpsAtClose = slowDisk.Pumps();
        sinceClose.start();
        window.form->close();
    });
    // Waits up to thirty seconds for the program's event loop to end and reports whether it did.
    const bool ended = EventLoopEndsWithin(30000);
    const qint64 ending = sinceClose.elapsed();

    QVERIFY(ended);
    QVERIFY(busyAtClose);
    QVERIFY2(pumpsAtClose > 5, qPrintable(QString::number(pumpsAtClose)));
    qInfo("closed after %d pumps of the walk; the program's event loop ended %lld ms later", pumpsAtClose, ending);
    // After the close, the loop must end within half a second and the walk may take at most two
    // more pumps. The empty list shows the files found before the close were not added.
    QVERIFY2(ending < 500, qPrintable(QString::number(ending)));
    QVERIFY2(pumpsAfterClose <= 2, qPrintable(QString::number(pumpsAfterClose)));
    QVERIFY(!window.form->isVisible());
    QCOMPARE(window.ListTexts(), QStringList());
    QCOMPARE(window.dialogs.MessageTexts(), QStringList());
}

// QTEST_MAIN is used because the tests drive real widgets.
QTEST_MAIN(FolderScanTest)
#include "tst_folder_scan.moc"
