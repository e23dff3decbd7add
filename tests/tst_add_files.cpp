// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestEnvironment.h"
#include "TestWindow.h"

#include <QDir>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace {
QStringList Texts(const QTreeWidget* list)
{
    QStringList texts;
    // Only column 0 of the top-level items, the path as listed.
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        texts.append(list->topLevelItem(i)->text(0));
    return texts;
}

// `count` paths in `folder` whose names are `nameLength` characters long.
QStringList LongNames(const QString& folder, int count, int nameLength)
{
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        // The number is zero-padded to nameLength - 4 digits so that ".mp3" completes the length;
        // for example, i = 7 and nameLength 8 give "0007.mp3".
        const QString name = QStringLiteral("%1.mp3").arg(i, nameLength - 4, 10, QLatin1Char('0'));
        paths.append(folder + u'/' + name);
    }
    return paths;
}
}  // namespace

class AddFilesTest : public QObject {
    Q_OBJECT

private slots:
    void chosenFilesAreAppended_data();
    void chosenFilesAreAppended();
    void theDialogIsAskedWithItsTitleAndFilter();
    void theDialogOpensWhereFilesWereLastAdded();
    void tooManyNamesAddNothing_data();
    void tooManyNamesAddNothing();
};

void AddFilesTest::chosenFilesAreAppended_data()
{
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<QStringList>("expected");
    // The rows show that the dialog's paths are appended as returned: not sorted, not made unique,
    // and with "//" kept.
    QTest::newRow("cancelled") << QStringList{"/old.mp3"} << QStringList{} << QStringList{"/old.mp3"};
    QTest::newRow("one file as returned") << QStringList{} << QStringList{"/music//odd.mp3"}
                                          << QStringList{"/music//odd.mp3"};
    QTest::newRow("two in a folder, in the dialog's order")
        << QStringList{} << QStringList{"/music/b.mp3", "/music/a.mp3"} << QStringList{"/music/b.mp3", "/music/a.mp3"};
    QTest::newRow("two in the root") << QStringList{} << QStringList{"/x.mp3", "/y.mp3"}
                                     << QStringList{"/x.mp3", "/y.mp3"};
    QTest::newRow("already listed, appended again")
        << QStringList{"/music/a.mp3"} << QStringList{"/music/a.mp3", "/music/c d.mp3"}
        << QStringList{"/music/a.mp3", "/music/a.mp3", "/music/c d.mp3"};
}

void AddFilesTest::chosenFilesAreAppended()
{
    QFETCH(QStringList, listed);
    QFETCH(QStringList, chosen);
    QFETCH(QStringList, expected);
    TestEnvironment environment;
    TestWindow window;
    window.Start();
    auto* list = window.Find<QTreeWidget>("ListView1");
    // Each path already listed is put there through its own answered dialog, calling the click
    // handler directly.
    for (const QString& path : listed) {
        window.dialogs.openFilesAnswers.append({path});
        window.form->ListCommands().PushButton1_Click();
    }
    window.dialogs.openFilesAnswers.append(chosen);
    // The chosen files go through a real mouse click on the button, not the handler.
    QTest::mouseClick(window.Find<QPushButton>("PushButton1"), Qt::LeftButton);
    QCOMPARE(Texts(list), expected);
    // Adding files must raise no message box in any row.
    QVERIFY(window.dialogs.MessageTexts().isEmpty());
}

void AddFilesTest::theDialogIsAskedWithItsTitleAndFilter()
{
    TestEnvironment environment;
    TestWindow window;
    window.Start();
    window.form->ListCommands().PushButton1_Click();
    QCOMPARE(window.dialogs.shown.size(), 1);
    QCOMPARE(window.dialogs.shown[0].kind, ScriptedDialogs::Kind::OpenFiles);
    QCOMPARE(window.dialogs.shown[0].title, QStringLiteral("Add File(s) - Hold Ctrl to select multiple files"));
    QCOMPARE(window.dialogs.shown[0].extra, QStringLiteral("MP3 File (*.mp3)"));
}

void AddFilesTest::theDialogOpensWhereFilesWereLastAdded()
{
    TestEnvironment environment;
    const QString music = environment.Path(QStringLiteral("My Music/rock"));
    QDir().mkpath(music);
    {
        TestWindow window;
        window.Start();
        // Two answers are scripted: two files for the first dialog, and none for the second, which
        // counts as cancelling.
        window.dialogs.openFilesAnswers = {{music + QStringLiteral("/a.mp3"), music + QStringLiteral("/b.mp3")}, {}};
        window.form->ListCommands().PushButton1_Click();
        // A cancelled dialog keeps the folder.
        window.form->ListCommands().PushButton1_Click();
        QCOMPARE(window.dialogs.shown.size(), 2);
        // Nothing is stored yet, so the first dialog starts with no folder.
        QCOMPARE(window.dialogs.shown[0].start, QString());
        QCOMPARE(window.dialogs.shown[1].start, music);
    }
    // Once the window is gone, the folder must be in the settings file.
    QCOMPARE(environment.Stored(QStringLiteral("Add Files Folder")), music);
    // In the INI text, the spaces of the key are written as %20 and the value stands unquoted on
    // its own line.
    QVERIFY2(Contents(environment.SettingsFile()).contains("\nAdd%20Files%20Folder=" + music.toUtf8() + '\n'),
             Contents(environment.SettingsFile()).constData());
    // A new window must read the stored folder back for its first dialog.
    TestWindow restarted;
    restarted.Start();
    restarted.form->ListCommands().PushButton1_Click();
    QCOMPARE(restarted.dialogs.shown.last().start, music);
}

void AddFilesTest::tooManyNamesAddNothing_data()
{
    // A folder of 100 characters and 299 names of 99, each after a separator: 30000.
    const QString folder = u'/' + QString(99, u'f');
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<bool>("refused");
    QTest::newRow("exactly the capacity") << LongNames(folder, 299, 99) << false;
    // A folder of 101 characters makes 101 + 299 × 100 = 30001, one over.
    QTest::newRow("one character over") << LongNames(folder + u'g', 299, 99) << true;
    // 6 + 4000 × (1 + 8) = 36006 characters: refused, though every name is short.
    QTest::newRow("many short names") << LongNames(QStringLiteral("/music"), 4000, 8) << true;
}

void AddFilesTest::tooManyNamesAddNothing()
{
    QFETCH(QStringList, chosen);
    QFETCH(bool, refused);
    TestEnvironment environment;
    TestWindow window;
    window.Start();
    window.dialogs.openFilesAnswers.append(chosen);
    window.form->ListCommands().PushButton1_Click();
    auto* list = window.Find<QTreeWidget>("ListView1");
    if (!refused) {
        // Under the limit every chosen path is listed and no message appears.
        QCOMPARE(list->topLevelItemCount(), chosen.size());
        QVERIFY(window.dialogs.MessageTexts().isEmpty());
        return;
    }
    QCOMPARE(list->topLevelItemCount(), 0);
    // The open-files dialog comes first and the refusal second, and nothing is added.
    QCOMPARE(window.dialogs.shown.size(), 2);
    const ScriptedDialogs::Shown& box = window.dialogs.shown[1];
    QCOMPARE(box.kind, ScriptedDialogs::Kind::Message);
    QCOMPARE(box.title, QStringLiteral("Brevanto"));
    QCOMPARE(box.icon, Dialogs::Icon::None);
    // The text breaks its lines with "\r", and the two together leave a blank line.
    QCOMPARE(box.text, QStringLiteral("You've selected too many files to add.\r\r"
                                      "Please try adding via the \"Add All\" button."));
}

QTEST_MAIN(AddFilesTest)
#include "tst_add_files.moc"
