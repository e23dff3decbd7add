// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestEnvironment.h"
#include "OpenedFolders.h"
#include "TestWindow.h"
#include "app/CaptionProgressBar.h"
#include "filelist/FileListView.h"
#include "frontend/BatchTimeLeft.h"

#include <QAccessible>
#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QTest>
#include <QUrl>

namespace {
// Rows are numbered from 1 to Count() inclusive, so entry 0 of the result is row 1; with twenty
// rows, entry 4 is the fifth row and entry 19 the last.
QStringList StatesOf(const FileListView& list)
{
    QStringList states;
    for (int index = 1; index <= list.Count(); ++index)
        states.append(RowStateWord(list.RowStateAt(index)));
    return states;
}

// Matches the action's text exactly. qFatal ends the whole run when nothing matches, so callers
// may use the returned pointer without a check.
QAction* ListAction(const FileListView& list, const QString& caption)
{
    for (QAction* action : list.actions())
        if (action->text() == caption)
            return action;
    qFatal("the list's menu has no %s", qPrintable(caption));
}

// The screen reader's name and description of the list's row that shows `path`.
QStringList SpokenRow(FileListView& list, const QString& path)
{
    // The list's accessible children are matched by a name that ends with the path, because the
    // name puts the row's state word before it, as in "failed: <path>". The first match wins, and
    // an empty list means no child showed the path.
    QAccessibleInterface* listInterface = QAccessible::queryAccessibleInterface(&list);
    for (int i = 0; i < listInterface->childCount(); ++i) {
        QAccessibleInterface* cell = listInterface->child(i);
        if (cell->text(QAccessible::Name).endsWith(path))
            return {cell->text(QAccessible::Name), cell->text(QAccessible::Description)};
    }
    return {};
}
}  // namespace

class BatchProgressTest : public QObject {
    Q_OBJECT

private slots:
    void timeLeftFollowsTheAudioNotTheFileCount();
    void timeLeftIsToldInRoundWords_data();
    void timeLeftIsToldInRoundWords();
    void aBatchMarksEveryRowAndTriesOnlyTheFailedAgain();
};

void BatchProgressTest::timeLeftFollowsTheAudioNotTheFileCount()
{
    BatchTimeLeft timeLeft;
    // File 1 finishes before any lengths are known, so there is nothing to base an estimate on.
    timeLeft.FileFinished(1);
    QCOMPARE(timeLeft.SecondsLeft(60000), std::nullopt);
    // The lengths come after the first file has finished; it counts all the same.
    timeLeft.SetAudioSeconds({600, 60, 60});
    // 600 of 720 seconds of audio are done.
    QCOMPARE(timeLeft.ShareDone(), std::optional<double>(600.0 / 720));
    // Ten minutes of audio took a minute: two more minutes of it take 12 s, not two minutes
    // more, as a count of the files would have it.
    QCOMPARE(timeLeft.SecondsLeft(60000), std::optional<qint64>(12));
    timeLeft.FileFinished(2);
    // File 2 is reported twice but must count once: at 66 s, 660 of 720 audio seconds are done, a
    // rate of 0.1 s per audio second, so 60 s remain, which is 6 s. Counting it twice would give
    // 720 done and 0 left.
    timeLeft.FileFinished(2);
    QCOMPARE(timeLeft.SecondsLeft(66000), std::optional<qint64>(6));
    timeLeft.FileFinished(3);
    // All 720 audio seconds are done, so nothing is left and the share is exactly 1.
    QCOMPARE(timeLeft.SecondsLeft(72000), std::optional<qint64>(0));
    QCOMPARE(timeLeft.ShareDone(), std::optional<double>(1));
}

void BatchProgressTest::timeLeftIsToldInRoundWords_data()
{
    // Boundaries: anything under 60 s reads "less than a minute". 61 s rounds up to 2 min. 3599 s
    // rounds up to 60 min, which reads as 1 h. 4801 s is 80 min 1 s, which rounds up to 81 min,
    // that is 1 h 21 min.
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << qint64(0) << "less than a minute left";
    QTest::newRow("59 s") << qint64(59) << "less than a minute left";
    QTest::newRow("a minute") << qint64(60) << "about 1 min left";
    QTest::newRow("61 s, rounded up") << qint64(61) << "about 2 min left";
    QTest::newRow("just under an hour") << qint64(3599) << "about 1 h left";
    QTest::newRow("over an hour") << qint64(4801) << "about 1 h 21 min left";
}

void BatchProgressTest::timeLeftIsToldInRoundWords()
{
    QFETCH(qint64, seconds);
    QFETCH(QString, text);
    QCOMPARE(TimeLeftText(seconds), text);
}

void BatchProgressTest::aBatchMarksEveryRowAndTriesOnlyTheFailedAgain()
{
    TestEnvironment environment;
    QStringList names;
    // Two-digit zero padding (song01 to song20) keeps the names in the form the caption pattern's
    // \d\d expects.
    for (int i = 1; i <= 20; ++i)
        names.append(QStringLiteral("song%1.mp3").arg(i, 2, 10, QChar(u'0')));
    const QStringList files = Tones(environment, names);
    // Row numbers count from 1. Each broken file's real bytes are kept in `songs` so they can be
    // written back later, and the file is then overwritten with text so that its conversion fails.
    const QList<int> brokenRows{4, 10, 17};
    QMap<QString, QByteArray> songs;
    for (const int row : brokenRows) {
        songs[files.at(row - 1)] = Contents(files.at(row - 1));
        WriteFile(files.at(row - 1), "not a song\n");
    }
    const QString out = environment.Path(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(out));
    // Records every folder the program asks to open, so the test can later check the one URL the
    // closing box opened.
    OpenedFolders catcher;

    TestWindow window;
    window.Start();
    // Any value but 0 will do here. Near the end it is set to 0 to make a press that starts no
    // batch.
    window.Find<QSlider>(QStringLiteral("Slider1"))->setValue(3);
    // The trailing slash carries through to the opened folder URL and to the "Saved as" tool tip
    // that are checked later.
    window.Find<QLineEdit>(QStringLiteral("Text1"))->setText(out + u'/');
    auto* list = window.Find<FileListView>(QStringLiteral("ListView1"));
    for (const QString& file : files)
        list->Append(file);
    // Clearing this first makes index 0 the first batch's closing box and index 1 the retry's.
    window.dialogs.shown.clear();
    QStringList captions;
    QStringList statesWhenFifthStarted;
    // Records every caption in order, and takes a snapshot of all row states at the moment the
    // fifth file starts.
    connect(window.Find<CaptionProgressBar>(QStringLiteral("ProgressBar1")), &CaptionProgressBar::CaptionSet, this,
            [&](const QString& caption) {
                captions.append(caption);
                if (caption.startsWith(QStringLiteral("Processing: song05.mp3")))
                    statesWhenFifthStarted = StatesOf(*list);
            });

    // The first batch: its closing box offers to try the three failed files again, which fail
    // again, as they are still no songs.
    window.dialogs.actionAnswers = {TryFailedAgainCaption};
    window.Find<QPushButton>(QStringLiteral("PushButton2"))->click();
    QVERIFY(window.WaitForBatchEnd());
    // The retry is started by the scripted answer to the first box, so the test waits for its box,
    // then for its end.
    QTRY_COMPARE_WITH_TIMEOUT(window.dialogs.shown.size(), 2, 60000);
    QVERIFY(window.WaitForBatchEnd());

    // The first caption can carry no time left, since no file has finished yet.
    QCOMPARE(captions.first(), QStringLiteral("Processing: song01.mp3 (1 of 20)"));
    // Group 1 is the file number, group 2 the count, and the optional group 3 the time-left
    // suffix.
    const QRegularExpression counted(QStringLiteral("^Processing: song(\\d\\d)\\.mp3 \\((\\d+) of 20(, .* left)?\\)$"));
    int withTimeLeft = 0;
    for (qsizetype i = 0; i < 20; ++i) {
        const QRegularExpressionMatch match = counted.match(captions.at(i));
        QVERIFY2(match.hasMatch() && match.captured(1).toInt() == i + 1 && match.captured(2).toInt() == i + 1,
                 qPrintable(captions.at(i)));
        withTimeLeft += match.hasCaptured(3) ? 1 : 0;
    }
    QVERIFY2(captions.at(19).contains(QStringLiteral("less than a minute left")), qPrintable(captions.at(19)));
    QVERIFY(withTimeLeft > 0);
    // While row 5 converts, row 20 must still show as waiting, so every row is marked before the
    // batch reaches it.
    QCOMPARE(statesWhenFifthStarted.at(4), QStringLiteral("converting"));
    QCOMPARE(statesWhenFifthStarted.at(19), QStringLiteral("waiting"));

    const ScriptedDialogs::Shown first = window.dialogs.shown.at(0);
    // 20 files minus the 3 broken ones.
    QCOMPARE(first.text, QStringLiteral("17 of 20 files were converted."));
    QCOMPARE(first.actions, (QStringList{OpenResultFolderCaption, TryFailedAgainCaption}));
    // The retry: exactly the three, counted among themselves.
    QCOMPARE(captions.mid(21, 4), (QStringList{"Processing: song04.mp3 (1 of 3)", "Processing: song10.mp3 (2 of 3)",
                                               "Processing: song17.mp3 (3 of 3)", "Progress Bar"}));
    QCOMPARE(window.dialogs.shown.at(1).text, QStringLiteral("0 of 3 files were converted."));

    QStringList expected(20, QStringLiteral("done"));
    for (const int row : brokenRows)
        expected[row - 1] = QStringLiteral("failed");
    QCOMPARE(StatesOf(*list), expected);
    // topLevelItem counts from 0, so item 3 is row 4, a broken one. ItemText counts from 1, as the
    // check on ItemText(4) pins.
    QCOMPARE(list->topLevelItem(3)->toolTip(0), QStringLiteral("Not an MP3 file."));
    QCOMPARE(list->topLevelItem(0)->toolTip(0), QStringLiteral("Saved as %1/song01.mp3.").arg(out));
    QCOMPARE(SpokenRow(*list, files.at(3)), (QStringList{"failed: " + files.at(3), "Not an MP3 file."}));
    QCOMPARE(SpokenRow(*list, files.at(4)).value(0), "done: " + files.at(4));
    QCOMPARE(list->ItemText(4), files.at(3));

    // Mended, they convert from the list's menu; the result folder opens from the closing box.
    for (auto song = songs.cbegin(); song != songs.cend(); ++song)
        WriteFile(song.key(), song.value());
    captions.clear();
    window.dialogs.shown.clear();
    window.dialogs.actionAnswers = {OpenResultFolderCaption};
    // The action is enabled only while some row has failed; once every row is done it must be
    // disabled again.
    QAction* tryAgain = ListAction(*list, TryFailedAgainCaption);
    QVERIFY(tryAgain->isEnabled());
    tryAgain->trigger();
    QVERIFY(window.WaitForBatchEnd());
    // Three file captions plus the closing "Progress Bar".
    QCOMPARE(captions.size(), 4);
    QCOMPARE(window.dialogs.MessageTexts(), QStringList{QStringLiteral("Done.")});
    QCOMPARE(window.dialogs.shown.at(0).actions, QStringList{OpenResultFolderCaption});
    // The URL keeps the slash given to Text1, and only one folder is opened.
    QCOMPARE(catcher.opened, QList<QUrl>{QUrl::fromLocalFile(out + u'/')});
    QCOMPARE(StatesOf(*list), QStringList(20, QStringLiteral("done")));
    QVERIFY(!tryAgain->isEnabled());

    // A press that starts no batch leaves the marks as they are.
    window.Find<QSlider>(QStringLiteral("Slider1"))->setValue(0);
    window.Find<QPushButton>(QStringLiteral("PushButton2"))->click();
    // WaitForBatchEnd must still return true when no batch ran.
    QVERIFY(window.WaitForBatchEnd());
    QCOMPARE(StatesOf(*list), QStringList(20, QStringLiteral("done")));

    // A file added since is no converted one.
    list->Append(environment.Path(QStringLiteral("in/later.mp3")));
    // Rows marked done are removed; the row appended afterwards carries no mark and stays.
    ListAction(*list, RemoveConvertedCaption)->trigger();
    QCOMPARE(window.ListTexts(), QStringList{environment.Path(QStringLiteral("in/later.mp3"))});
}

QTEST_MAIN(BatchProgressTest)
#include "tst_batch_progress.moc"
