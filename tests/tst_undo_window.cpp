// SPDX-License-Identifier: GPL-3.0-or-later
#include "SmallDisk.h"
#include "TestEnvironment.h"
#include "TestWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QRadioButton>
#include <QSlider>
#include <QTest>

#include <unistd.h>

namespace {
// The files in the Trash of the home disk, by their bytes.
QList<QByteArray> TrashedContents(const TestEnvironment& environment)
{
    QList<QByteArray> contents;
    const QDir files(environment.HomeTrash() + QStringLiteral("/files"));
    // Only plain files count, so a folder inside the Trash is never counted; a Trash that does not
    // exist yet gives an empty list.
    for (const QString& name : files.entryList(QDir::Files))
        contents.append(Contents(files.filePath(name)));
    return contents;
}

QMap<QString, QByteArray> ContentsOf(const QStringList& paths)
{
    // Keys are paths, so a whole batch compares with one QCOMPARE; a path given twice keeps one
    // entry.
    QMap<QString, QByteArray> contents;
    for (const QString& path : paths)
        contents.insert(path, Contents(path));
    return contents;
}

// Lists `files`, sets a bass change, saves beside the originals and presses "Start Converting".
void ConvertInPlace(TestWindow& window, const QStringList& files)
{
    auto* list = window.Find<FileListView>(QStringLiteral("ListView1"));
    // The list is filled only while it is empty, so a second call in the same test converts the
    // same entries again instead of listing them twice.
    if (list->Count() == 0)
        for (const QString& file : files)
            list->Append(file);
    window.Find<QSlider>(QStringLiteral("Slider1"))->setValue(6);
    window.Find<QRadioButton>(QStringLiteral("Option2"))->click();
    window.Find<QPushButton>(QStringLiteral("PushButton2"))->click();
    // A failing QVERIFY returns only from this helper, so the calling test goes on to its own
    // checks and fails there.
    QVERIFY(window.WaitForBatchEnd());
}

QAction* UndoInListMenu(TestWindow& window)
{
    const auto* list = window.Find<QWidget>(QStringLiteral("ListView1"));
    // The action is found by its text among the list widget's own actions; when none has that text
    // the result is nullptr.
    for (QAction* action : list->actions())
        if (action->text() == QStringLiteral("Undo last batch"))
            return action;
    return nullptr;
}
}  // namespace

class UndoWindowTest : public QObject {
    Q_OBJECT

private slots:
    void keepOriginalsIsAnOptionStoredLikeTheOthers();
    void undoLastBatchFromTheClosingBoxAndTheListMenu();
    void withoutTheOptionNothingGoesToTheTrashAndNoUndoIsOffered();
    void aDiskShortOfRoomAsksBeforeTheBatch();
};

void UndoWindowTest::keepOriginalsIsAnOptionStoredLikeTheOthers()
{
    // The environment outlives both windows, so the second window starts from the settings the
    // first one stored.
    TestEnvironment environment;
    {
        TestWindow window;
        window.Start();
        auto* box = window.Find<QCheckBox>(QStringLiteral("Check1"));
        QCOMPARE(WithoutMnemonic(box->text()), QStringLiteral("Keep originals in the Trash"));
        QVERIFY(box->isChecked());
        // Before any click nothing is stored, yet the box shows checked; one click stores "False".
        QCOMPARE(environment.Stored(QStringLiteral("Keep Originals")), QStringLiteral("<missing>"));
        box->click();
        QCOMPARE(environment.Stored(QStringLiteral("Keep Originals")), QStringLiteral("False"));
    }
    // The first window was destroyed at the closing brace, so this one reads the setting anew.
    TestWindow again;
    again.Start();
    QVERIFY(!again.Find<QCheckBox>(QStringLiteral("Check1"))->isChecked());
}

void UndoWindowTest::undoLastBatchFromTheClosingBoxAndTheListMenu()
{
    TestEnvironment environment;
    const QStringList files = Tones(environment, {"a.mp3", "b.mp3", "c.mp3"});
    const QMap<QString, QByteArray> originals = ContentsOf(files);
    TestWindow window;
    window.Start();
    // Dialogs shown while starting are dropped, so the counts below cover the batches alone.
    window.dialogs.shown.clear();

    // The closing box offers the undo; pressing it puts every original back.
    window.dialogs.actionAnswers = {QStringLiteral("Undo last batch")};
    ConvertInPlace(window, files);
    // Two dialogs: the closing box, then the undo's own report, which the scripted press of its
    // action brings.
    QCOMPARE(window.dialogs.shown.size(), 2);
    QCOMPARE(window.dialogs.shown.at(0).text, QStringLiteral("Done."));
    QVERIFY(window.dialogs.shown.at(0).actions.contains(QStringLiteral("Undo last batch")));
    QCOMPARE(window.dialogs.shown.at(1).text, QStringLiteral("Undone: 3 of 3 files."));
    QCOMPARE(ContentsOf(files), originals);
    // The Trash still holds three files after the undo; only their number is checked, not their
    // bytes.
    QCOMPARE(TrashedContents(environment).size(), 3);

    // Not pressed: the results stay, until "Undo last batch" in the list's menu.
    window.dialogs.shown.clear();
    ConvertInPlace(window, files);
    // The results are taken before the edit, so each file is first shown to differ from its
    // original.
    const QMap<QString, QByteArray> results = ContentsOf(files);
    for (const QString& file : files)
        QVERIFY(results.value(file) != originals.value(file));
    // A file edited since the batch stays as it is, and is told.
    WriteFile(files.at(2), originals.value(files.at(2)) + QByteArray("edited"));
    // The third file now differs from the batch's result, so the undo must leave it alone.
    QAction* undo = UndoInListMenu(window);
    QVERIFY(undo);
    undo->trigger();
    // Two of three, since c.mp3 was edited after the batch.
    QCOMPARE(window.dialogs.shown.last().text, QStringLiteral("Undone: 2 of 3 files."));
    QCOMPARE(window.dialogs.shown.last().details,
             QStringLiteral("Left as they are:\nc.mp3 (in %1): it changed since the batch replaced it; it was left "
                            "as it is")
                 .arg(QFileInfo(files.at(2)).path() + u'/'));
    QCOMPARE(Contents(files.at(0)), originals.value(files.at(0)));
    QCOMPARE(Contents(files.at(1)), originals.value(files.at(1)));
    // The edit survives the undo byte for byte.
    QCOMPARE(Contents(files.at(2)), originals.value(files.at(2)) + QByteArray("edited"));
}

void UndoWindowTest::withoutTheOptionNothingGoesToTheTrashAndNoUndoIsOffered()
{
    TestEnvironment environment;
    const QStringList files = Tones(environment, {"a.mp3"});
    TestWindow window;
    window.Start();
    // The option is switched off before the batch, so the batch below runs without it.
    window.Find<QCheckBox>(QStringLiteral("Check1"))->click();
    window.dialogs.shown.clear();
    ConvertInPlace(window, files);
    // "Done." is the only message, with no undo action offered.
    QCOMPARE(window.dialogs.MessageTexts(), QStringList{QStringLiteral("Done.")});
    QVERIFY(!window.dialogs.shown.last().actions.contains(QStringLiteral("Undo last batch")));
    QCOMPARE(TrashedContents(environment).size(), 0);
    // The list's menu still holds the action, and triggering it reports that there is nothing to
    // undo.
    UndoInListMenu(window)->trigger();
    QCOMPARE(window.dialogs.shown.last().text, QStringLiteral("There is no batch to undo."));
}

void UndoWindowTest::aDiskShortOfRoomAsksBeforeTheBatch()
{
    TestEnvironment environment;
    const QString top = environment.Path(QStringLiteral("small"));
    const SmallDisk disk(top, 1024);
    // Without a mounted small disk the space check cannot be brought about, so the test is
    // skipped.
    if (!disk.mounted())
        QSKIP("no tmpfs can be mounted here");
    QStringList files;
    for (int n = 0; n < 3; ++n) {
        files.append(top + QStringLiteral("/song%1.mp3").arg(n));
        // Each song gets its own tone, 300, 400 and 500, so no two files have the same bytes.
        MakeMp3(files.last(), {QStringLiteral("8"), QStringLiteral("sine"), QString::number(300 + 100 * n)});
    }
    // Room for two working results at once, not for three results beside their originals.
    WriteFile(top + QStringLiteral("/filler"),
              QByteArray(QStorageInfo(top).bytesAvailable() - 2 * Contents(files.at(0)).size() - 64 * 1024, 'x'));
    const QMap<QString, QByteArray> originals = ContentsOf(files);
    TestWindow window;
    window.Start();
    window.dialogs.shown.clear();

    // No: nothing is converted.
    ConvertInPlace(window, files);
    // No yes/no answer is scripted yet, and the batch stops at the question, so it is the only
    // dialog and no file is touched.
    QCOMPARE(window.dialogs.shown.size(), 1);
    QCOMPARE(window.dialogs.shown.at(0).kind, ScriptedDialogs::Kind::Question);
    // Built once; the folder path is escaped, the amounts accept any digits and dots, and the two
    // parts are joined by "\r\r".
    static const QRegularExpression question(QRegularExpression::anchoredPattern(
        QStringLiteral("The disk that holds %1 is [0-9.]+ MB short of room for the results beside the originals "
                       "kept in the Trash \\([0-9.]+ MB needed, [0-9.]+ MB free\\)\\.\r\rReplace the originals without "
                       "keeping them in the Trash\\?")
            .arg(QRegularExpression::escape(top + u'/'))));
    // On a mismatch the actual text is printed.
    QVERIFY2(question.match(window.dialogs.shown.at(0).text).hasMatch(), qPrintable(window.dialogs.shown.at(0).text));
    QCOMPARE(ContentsOf(files), originals);

    // Yes: the originals are replaced for good, and no undo is offered.
    window.dialogs.shown.clear();
    // This time the question is answered yes.
    window.dialogs.yesNoAnswers = {true};
    ConvertInPlace(window, files);
    QCOMPARE(window.dialogs.MessageTexts(), QStringList{QStringLiteral("Done.")});
    QVERIFY(!window.dialogs.shown.last().actions.contains(QStringLiteral("Undo last batch")));
    for (const QString& file : files)
        QVERIFY(Contents(file) != originals.value(file));
    // The small disk's own per-user Trash has no files, so the originals were not kept anywhere.
    QCOMPARE(QDir(top + QStringLiteral("/.Trash-") + QString::number(getuid()) + QStringLiteral("/files"))
                 .entryList(QDir::Files),
             QStringList());
}

QTEST_MAIN(UndoWindowTest)
#include "tst_undo_window.moc"
