// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestEnvironment.h"
#include "TestWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>

namespace {
// The files in the Trash of the home disk, by their bytes.
QList<QByteArray> TrashedContents(const TestEnvironment& environment)
{
    QList<QByteArray> contents;
    const QDir files(environment.HomeTrash() + QStringLiteral("/files"));
    for (const QString& name : files.entryList(QDir::Files))
        contents.append(Contents(files.filePath(name)));
    return contents;
}

QMap<QString, QByteArray> ContentsOf(const QStringList& paths)
{
    QMap<QString, QByteArray> contents;
    for (const QString& path : paths)
        contents.insert(path, Contents(path));
    return contents;
}

// Lists `files`, sets a bass change, saves beside the originals and presses "Start Converting".
void ConvertInPlace(TestWindow& window, const QStringList& files)
{
    auto* list = window.Find<FileListView>(QStringLiteral("ListView1"));
    if (list->Count() == 0)
        for (const QString& file : files)
            list->Append(file);
    window.Find<QSlider>(QStringLiteral("Slider1"))->setValue(6);
    window.Find<QRadioButton>(QStringLiteral("Option2"))->click();
    window.Find<QPushButton>(QStringLiteral("PushButton2"))->click();
    QVERIFY(window.WaitForBatchEnd());
}

QAction* UndoInListMenu(TestWindow& window)
{
    const auto* list = window.Find<QWidget>(QStringLiteral("ListView1"));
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
};

void UndoWindowTest::keepOriginalsIsAnOptionStoredLikeTheOthers()
{
    TestEnvironment environment;
    {
        TestWindow window;
        window.Start();
        auto* box = window.Find<QCheckBox>(QStringLiteral("Check1"));
        QCOMPARE(WithoutMnemonic(box->text()), QStringLiteral("Keep originals in the Trash"));
        QVERIFY(box->isChecked());
        QCOMPARE(environment.Stored(QStringLiteral("Keep Originals")), QStringLiteral("<missing>"));
        box->click();
        QCOMPARE(environment.Stored(QStringLiteral("Keep Originals")), QStringLiteral("False"));
    }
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
    window.dialogs.shown.clear();

    // The closing box offers the undo; pressing it puts every original back.
    window.dialogs.actionAnswers = {true};
    ConvertInPlace(window, files);
    QCOMPARE(window.dialogs.shown.size(), 2);
    QCOMPARE(window.dialogs.shown.at(0).text, QStringLiteral("Done."));
    QCOMPARE(window.dialogs.shown.at(0).extra, QStringLiteral("Undo last batch"));
    QCOMPARE(window.dialogs.shown.at(1).text, QStringLiteral("Undone: 3 of 3 files."));
    QCOMPARE(ContentsOf(files), originals);
    QCOMPARE(TrashedContents(environment).size(), 3);

    // Not pressed: the results stay, until "Undo last batch" in the list's menu.
    window.dialogs.shown.clear();
    ConvertInPlace(window, files);
    const QMap<QString, QByteArray> results = ContentsOf(files);
    for (const QString& file : files)
        QVERIFY(results.value(file) != originals.value(file));
    // A file edited since the batch stays as it is, and is told.
    WriteFile(files.at(2), originals.value(files.at(2)) + QByteArray("edited"));
    QAction* undo = UndoInListMenu(window);
    QVERIFY(undo);
    undo->trigger();
    QCOMPARE(window.dialogs.shown.last().text, QStringLiteral("Undone: 2 of 3 files."));
    QCOMPARE(window.dialogs.shown.last().details,
             QStringLiteral("Left as they are:\nc.mp3 (in %1): it changed since the batch replaced it; it was left "
                            "as it is")
                 .arg(QFileInfo(files.at(2)).path() + u'/'));
    QCOMPARE(Contents(files.at(0)), originals.value(files.at(0)));
    QCOMPARE(Contents(files.at(1)), originals.value(files.at(1)));
    QCOMPARE(Contents(files.at(2)), originals.value(files.at(2)) + QByteArray("edited"));
}

void UndoWindowTest::withoutTheOptionNothingGoesToTheTrashAndNoUndoIsOffered()
{
    TestEnvironment environment;
    const QStringList files = Tones(environment, {"a.mp3"});
    TestWindow window;
    window.Start();
    window.Find<QCheckBox>(QStringLiteral("Check1"))->click();
    window.dialogs.shown.clear();
    ConvertInPlace(window, files);
    QCOMPARE(window.dialogs.MessageTexts(), QStringList{QStringLiteral("Done.")});
    QCOMPARE(window.dialogs.shown.last().extra, QString());
    QCOMPARE(TrashedContents(environment).size(), 0);
    UndoInListMenu(window)->trigger();
    QCOMPARE(window.dialogs.shown.last().text, QStringLiteral("There is no batch to undo."));
}

QTEST_MAIN(UndoWindowTest)
#include "tst_undo_window.moc"
