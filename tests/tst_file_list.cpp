// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeTool.h"
#include "FolderTree.h"
#include "TestEnvironment.h"
#include "TestWindow.h"
#include "batch/ConversionRequest.h"
#include "platform/ApplicationError.h"

#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSlider>
#include <QTimer>
#include <QTest>
#include <QTreeWidget>

namespace {
// A screen position between the two scroll thresholds, where a drag step never scrolls.
constexpr qreal NeutralScreenY = 335;

// Gathers column 0 of every top-level entry in list order, which is what the tests compare.
QStringList Texts(const QTreeWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        texts.append(list->topLevelItem(i)->text(0));
    return texts;
}

// The centre of the row's rectangle in viewport coordinates, the point the mouse helpers need; the
// row must exist.
QPoint CentreOf(QTreeWidget* list, int row)
{
    return list->visualItemRect(list->topLevelItem(row)).center();
}

// One mouse-move step of a drag over `row` with the pointer at `screenY` on the screen.
void DragOver(QTreeWidget* list, int row, qreal screenY = NeutralScreenY)
{
    // The local position is the row's centre, while the screen y is replaced by screenY, so the
    // scrolling rule sees a chosen screen height wherever the window happens to be; the event
    // reports no changing button but the left button held.
    const QPoint position = CentreOf(list, row);
    QMouseEvent move(QEvent::MouseMove, position, QPointF(list->viewport()->mapToGlobal(position).x(), screenY),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list->viewport(), &move);
}

bool IsShown(QTreeWidget* list, int row)
{
    // A row counts as shown if any part of it overlaps the viewport, even if it is only partly
    // visible.
    return list->viewport()->rect().intersects(list->visualItemRect(list->topLevelItem(row)));
}
}  // namespace

class FileListTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void deleteKeyAndDoubleClickRemoveTheSelectedEntry();
    void removalIsRefusedWhenBusyEmptyOrNothingSelected();
    void clearListRemovesEveryEntry();
    void ctrlAndShiftSelectEntriesThatAreRemovedTogether();
    void ctrlArrowsMoveTheSelectedEntries_data();
    void ctrlArrowsMoveTheSelectedEntries();
    void everyListCommandIsRefusedWhileBusy_data();
    void everyListCommandIsRefusedWhileBusy();
    void clearListDuringARealBatchIsRefused();
    void draggedEntryTravelsDownTheList();
    void equalTextsAreNeverSwapped();
    void dragCursorDuringTheDrag();
    void dragAfterItsEntryWasRemovedDoesNothing();
    void swapsScrollAtTheScreenThresholds_data();
    void swapsScrollAtTheScreenThresholds();
    void entriesPastEitherEndAreOutOfRange();

private:
    // Created anew in init and destroyed in cleanup, so every test and every data row starts from
    // an empty list and store.
    std::unique_ptr<TestEnvironment> environment_;
    std::unique_ptr<TestWindow> window_;
    QTreeWidget* list_ = nullptr;

    void Fill(const QStringList& texts);
};

// Qt Test calls this before each test function and each data row; the environment is made before
// the window that reads it.
void FileListTest::init()
{
    environment_ = std::make_unique<TestEnvironment>();
    window_ = std::make_unique<TestWindow>();
    window_->Start();
    list_ = window_->Find<QTreeWidget>("ListView1");
}

void FileListTest::cleanup()
{
    // The window is released before the environment, the reverse of the order init created them
    // in.
    window_.reset();
    environment_.reset();
}

// Queues the texts as the answer to the next open-files dialog, then runs the add-files handler
// directly; each call appends, and texts already in the list are kept again.
void FileListTest::Fill(const QStringList& texts)
{
    window_->dialogs.openFilesAnswers.append(texts);
    window_->form->ListCommands().PushButton1_Click();
}

void FileListTest::deleteKeyAndDoubleClickRemoveTheSelectedEntry()
{
    Fill({"/m/1.mp3", "/m/2.mp3", "/m/3.mp3", "/m/4.mp3"});
    // Clicking row 1 selects 2.mp3, and Delete removes it; the A key that follows changes nothing.
    QTest::mouseClick(list_->viewport(), Qt::LeftButton, {}, CentreOf(list_, 1));
    QTest::keyClick(list_, Qt::Key_Delete);
    QCOMPARE(Texts(list_), (QStringList{"/m/1.mp3", "/m/3.mp3", "/m/4.mp3"}));
    QTest::keyClick(list_, Qt::Key_A);
    QCOMPARE(list_->topLevelItemCount(), 3);
    // Double-clicking row 2, now 4.mp3, removes that entry.
    QTest::mouseDClick(list_->viewport(), Qt::LeftButton, {}, CentreOf(list_, 2));
    QCOMPARE(Texts(list_), (QStringList{"/m/1.mp3", "/m/3.mp3"}));
    // One dialog in all: the removals add nothing to the one recorded while Fill added the files.
    QVERIFY(window_->dialogs.shown.size() == 1);
}

void FileListTest::removalIsRefusedWhenBusyEmptyOrNothingSelected()
{
    // On an empty list, Delete and a double-click on blank space both leave the list empty.
    QTest::keyClick(list_, Qt::Key_Delete);
    QTest::mouseDClick(list_->viewport(), Qt::LeftButton, {}, {20, 20});
    QCOMPARE(list_->topLevelItemCount(), 0);

    Fill({"/m/1.mp3", "/m/2.mp3"});
    // With the selection cleared, Delete has no target and both entries stay.
    list_->clearSelection();
    QTest::keyClick(list_, Qt::Key_Delete);
    QCOMPARE(list_->topLevelItemCount(), 2);

    QTest::mouseClick(list_->viewport(), Qt::LeftButton, {}, CentreOf(list_, 0));
    // While busy, the selected first entry survives both Delete and a double-click; its selection
    // lasts, so Delete removes it once the busy state ends.
    window_->form->SetBusyPointer(true);
    QTest::keyClick(list_, Qt::Key_Delete);
    QTest::mouseDClick(list_->viewport(), Qt::LeftButton, {}, CentreOf(list_, 0));
    QCOMPARE(list_->topLevelItemCount(), 2);
    window_->form->SetBusyPointer(false);
    QTest::keyClick(list_, Qt::Key_Delete);
    QCOMPARE(Texts(list_), QStringList{"/m/2.mp3"});
}

void FileListTest::clearListRemovesEveryEntry()
{
    Fill({"/m/a.mp3"});
    // The same path added twice appears twice; clearing then removes both without any message.
    Fill({"/m/a.mp3"});
    QCOMPARE(Texts(list_), (QStringList{"/m/a.mp3", "/m/a.mp3"}));
    QTest::mouseClick(window_->Find<QPushButton>("PushButton4"), Qt::LeftButton);
    QCOMPARE(list_->topLevelItemCount(), 0);
    QVERIFY(window_->dialogs.MessageTexts().isEmpty());
}

void FileListTest::ctrlAndShiftSelectEntriesThatAreRemovedTogether()
{
    Fill({"/m/1.mp3", "/m/2.mp3", "/m/3.mp3", "/m/4.mp3", "/m/5.mp3", "/m/6.mp3"});
    QTest::mouseClick(list_->viewport(), Qt::LeftButton, {}, CentreOf(list_, 0));
    // Ctrl-clicks add rows 2 and 4 to row 0, so Delete removes 1, 3 and 5.mp3 together.
    QTest::mouseClick(list_->viewport(), Qt::LeftButton, Qt::ControlModifier, CentreOf(list_, 2));
    QTest::mouseClick(list_->viewport(), Qt::LeftButton, Qt::ControlModifier, CentreOf(list_, 4));
    QCOMPARE(list_->selectedItems().size(), 3);
    QTest::keyClick(list_, Qt::Key_Delete);
    QCOMPARE(Texts(list_), (QStringList{"/m/2.mp3", "/m/4.mp3", "/m/6.mp3"}));

    // Shift picks a run; a double-click with Ctrl removes the run with the entry clicked.
    QTest::mouseClick(list_->viewport(), Qt::LeftButton, {}, CentreOf(list_, 0));
    QTest::mouseClick(list_->viewport(), Qt::LeftButton, Qt::ShiftModifier, CentreOf(list_, 1));
    QCOMPARE(list_->selectedItems().size(), 2);
    // The double-click, sent with Shift on row 1, removes both selected rows, leaving only 6.mp3.
    QTest::mouseDClick(list_->viewport(), Qt::LeftButton, Qt::ShiftModifier, CentreOf(list_, 1));
    QCOMPARE(Texts(list_), QStringList{"/m/6.mp3"});
    QVERIFY(window_->dialogs.MessageTexts().isEmpty());

    // A plain press after a many-entry selection drags the pressed entry alone.
    Fill({"/m/7.mp3", "/m/8.mp3"});
    QTest::mouseClick(list_->viewport(), Qt::LeftButton, {}, CentreOf(list_, 0));
    QTest::mouseClick(list_->viewport(), Qt::LeftButton, Qt::ControlModifier, CentreOf(list_, 1));
    // The list is now 6, 7, 8.mp3; pressing row 1 without a modifier drags 7.mp3 alone, so it
    // swaps with 8.mp3 and ends as the only selected entry, at row 2.
    QTest::mousePress(list_->viewport(), Qt::LeftButton, {}, CentreOf(list_, 1));
    DragOver(list_, 2);
    QTest::mouseRelease(list_->viewport(), Qt::LeftButton, {}, CentreOf(list_, 2));
    QCOMPARE(Texts(list_), (QStringList{"/m/6.mp3", "/m/8.mp3", "/m/7.mp3"}));
    QCOMPARE(list_->selectedItems(), QList<QTreeWidgetItem*>{list_->topLevelItem(2)});
}

void FileListTest::ctrlArrowsMoveTheSelectedEntries_data()
{
    QTest::addColumn<QList<int>>("selected");  // the last one is clicked last, and is the current entry
    QTest::addColumn<QList<Qt::Key>>("keys");
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<QList<int>>("selectedAfter");
    QTest::newRow("one up") << QList<int>{2} << QList<Qt::Key>{Qt::Key_Up} << QStringList{"a", "c", "b", "d"}
                            << QList<int>{1};
    QTest::newRow("one down twice") << QList<int>{0} << QList<Qt::Key>{Qt::Key_Down, Qt::Key_Down}
                                    << QStringList{"b", "c", "a", "d"} << QList<int>{2};
    QTest::newRow("the first stays first") << QList<int>{0} << QList<Qt::Key>{Qt::Key_Up}
                                           << QStringList{"a", "b", "c", "d"} << QList<int>{0};
    QTest::newRow("the last stays last") << QList<int>{3} << QList<Qt::Key>{Qt::Key_Down}
                                         << QStringList{"a", "b", "c", "d"} << QList<int>{3};
    QTest::newRow("a block moves as one") << QList<int>{1, 2} << QList<Qt::Key>{Qt::Key_Down}
                                          << QStringList{"a", "d", "b", "c"} << QList<int>{2, 3};
    // Rows 0 and 2 moving up: a is already first and stays, c rises one place past b, so the two
    // end at rows 0 and 1.
    QTest::newRow("entries apart close up at the end") << QList<int>{0, 2} << QList<Qt::Key>{Qt::Key_Up}
                                                       << QStringList{"a", "c", "b", "d"} << QList<int>{0, 1};
}

void FileListTest::ctrlArrowsMoveTheSelectedEntries()
{
    QFETCH(QList<int>, selected);
    QFETCH(QList<Qt::Key>, keys);
    QFETCH(QStringList, order);
    QFETCH(QList<int>, selectedAfter);
    Fill({"/m/a", "/m/b", "/m/c", "/m/d"});
    // Matching "^" puts "/m/" before each short name from the data, giving the full paths that
    // Fill used.
    order.replaceInStrings(QRegularExpression(QStringLiteral("^")), QStringLiteral("/m/"));
    list_->setFocus();
    for (const int row : selected)
        QTest::mouseClick(list_->viewport(), Qt::LeftButton, Qt::ControlModifier, CentreOf(list_, row));
    // The current entry's text is kept so the end can check that the current mark moves with its
    // entry.
    const QString current = list_->currentItem()->text(0);
    for (const Qt::Key key : keys)
        QTest::keyClick(list_, key, Qt::ControlModifier);
    QCOMPARE(Texts(list_), order);
    QList<int> selectedRows;
    for (int row = 0; row < list_->topLevelItemCount(); ++row)
        if (list_->topLevelItem(row)->isSelected())
            selectedRows.append(row);
    QCOMPARE(selectedRows, selectedAfter);
    QCOMPARE(list_->currentItem()->text(0), current);
    // The only dialog is the one opened by Fill; the moves show none.
    QVERIFY(window_->dialogs.shown.size() == 1);
}

void FileListTest::everyListCommandIsRefusedWhileBusy_data()
{
    QTest::addColumn<QString>("command");
    // Nine ways of changing the list; each becomes one row, named by its string.
    for (const char* command : {"clear", "delete", "double-click", "add files", "add folder", "samples", "drop",
                                "dropped onto the list", "drag"})
        QTest::newRow(command) << QString::fromLatin1(command);
}

void FileListTest::everyListCommandIsRefusedWhileBusy()
{
    QFETCH(QString, command);
    // A real folder holding one file gives the folder commands something to add once they are
    // allowed.
    const QString folder = environment_->Path(QStringLiteral("music/"));
    MakeFile(folder + QStringLiteral("extra.mp3"));
    Fill({"/m/1.mp3", "/m/2.mp3", "/m/3.mp3"});
    QTest::mouseClick(list_->viewport(), Qt::LeftButton, {}, CentreOf(list_, 1));
    const QStringList before = Texts(list_);
    // The dialog that Fill opened is cleared, so any dialog from here on comes from the command
    // under test.
    window_->dialogs.shown.clear();
    // An answer is queued for every dialog a command might open, so a command that was not refused
    // would change the list rather than stop for want of an answer.
    window_->dialogs.openFilesAnswers.append({"/m/new.mp3"});
    window_->dialogs.inputAnswers.append(QStringLiteral("mp3"));
    window_->dialogs.folderAnswers.append(folder);
    window_->dialogs.yesNoAnswers.append(false);

    window_->form->SetBusyPointer(true);
    FileListCommands& commands = window_->form->ListCommands();
    if (command == QStringLiteral("clear")) {
        QTest::mouseClick(window_->Find<QPushButton>("PushButton4"), Qt::LeftButton);
    } else if (command == QStringLiteral("delete")) {
        QTest::keyClick(list_, Qt::Key_Delete);
    } else if (command == QStringLiteral("double-click")) {
        QTest::mouseDClick(list_->viewport(), Qt::LeftButton, {}, CentreOf(list_, 1));
    } else if (command == QStringLiteral("add files")) {
        QTest::mouseClick(window_->Find<QPushButton>("PushButton1"), Qt::LeftButton);
    } else if (command == QStringLiteral("add folder")) {
        QTest::mouseClick(window_->Find<QPushButton>("PushButton3"), Qt::LeftButton);
    } else if (command == QStringLiteral("samples")) {
        QTest::mouseClick(window_->Find<QPushButton>("PushButton5"), Qt::LeftButton);
    } else if (command == QStringLiteral("drop")) {
        // The drop handler is called directly, while the next case sends real drag-enter and drop
        // events to the viewport.
        commands.ListView1_OLEDragDrop({folder});
    } else if (command == QStringLiteral("dropped onto the list")) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(folder)});
        const QPoint at = CentreOf(list_, 0);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list_->viewport(), &enter);
        // While busy the list refuses the drag entry itself, before any drop arrives.
        QVERIFY(!enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list_->viewport(), &drop);
    } else {
        QTest::mousePress(list_->viewport(), Qt::LeftButton, {}, CentreOf(list_, 0));
        DragOver(list_, 2);
        QTest::mouseRelease(list_->viewport(), Qt::LeftButton, {}, CentreOf(list_, 2));
    }
    QCOMPARE(Texts(list_), before);
    // Refused without a question or a message.
    QVERIFY(window_->dialogs.shown.isEmpty());

    // The same command once the hourglass is gone changes the list.
    window_->form->SetBusyPointer(false);
    // Only drag, drop, clear and add files are run again; the other commands end the test after
    // the busy check.
    if (command == QStringLiteral("drag")) {
        QTest::mousePress(list_->viewport(), Qt::LeftButton, {}, CentreOf(list_, 0));
        DragOver(list_, 2);
        QTest::mouseRelease(list_->viewport(), Qt::LeftButton, {}, CentreOf(list_, 2));
    } else if (command == QStringLiteral("drop")) {
        commands.ListView1_OLEDragDrop({folder});
    } else if (command == QStringLiteral("clear")) {
        QTest::mouseClick(window_->Find<QPushButton>("PushButton4"), Qt::LeftButton);
    } else if (command == QStringLiteral("add files")) {
        QTest::mouseClick(window_->Find<QPushButton>("PushButton1"), Qt::LeftButton);
    } else {
        return;
    }
    QVERIFY(Texts(list_) != before);
}

void FileListTest::clearListDuringARealBatchIsRefused()
{
    // A sox slow enough that the press comes while the first file converts.
    const QString bin = environment_->Path(QStringLiteral("bin"));
    // The fake tool waits 0.3 s before running the real one, so every file takes long enough for
    // the timed press to land mid-batch.
    WriteFakeSox(bin, QStringLiteral("sleep 0.3; exec \"$sox\" \"$@\""));
    // Kept until the test ends, so the batch started below finds the fake tool in the bin folder.
    const PathPrepend path(bin);
    QStringList inputs;
    for (int i = 1; i <= 8; ++i) {
        inputs.append(environment_->Path(QStringLiteral("in/%1.mp3").arg(i)));
        MakeMp3(inputs.last(), {QStringLiteral("0.5"), QStringLiteral("sine"), QStringLiteral("440")});
    }
    const QString out = environment_->Path(QStringLiteral("out/"));
    window_->Find<QLineEdit>("Text1")->setText(out);
    window_->Find<QSlider>("Slider1")->setValue(4);
    Fill(inputs);
    window_->dialogs.shown.clear();

    bool pressedDuringBatch = false;
    // The timer fires 300 ms after it is scheduled, while the batch started on the next line is
    // running; it records whether a conversion is under way, then presses clear.
    QTimer::singleShot(300, window_->form.get(), [&] {
        pressedDuringBatch = window_->form->IsConverting();
        QTest::mouseClick(window_->Find<QPushButton>("PushButton4"), Qt::LeftButton);
    });
    QTest::mouseClick(window_->Find<QPushButton>("PushButton2"), Qt::LeftButton);
    // The batch must finish, and the press must have come during it; the refused clear leaves all
    // eight entries and eight output files, with only "Done." shown.
    QVERIFY(window_->WaitForBatchEnd());
    QVERIFY(pressedDuringBatch);
    QCOMPARE(window_->dialogs.MessageTexts(), QStringList{QStringLiteral("Done.")});
    QCOMPARE(Texts(list_), inputs);
    QCOMPARE(QDir(out).entryList(QDir::Files).size(), 8);
}

void FileListTest::draggedEntryTravelsDownTheList()
{
    Fill({"/m/1.mp3", "/m/2.mp3", "/m/3.mp3", "/m/4.mp3", "/m/5.mp3", "/m/6.mp3"});
    // 2.mp3 is pressed, and each move over the next row swaps it one place, so after rows 2, 3 and
    // 4 it sits at row 4, with 3, 4 and 5.mp3 each one place up.
    QTest::mousePress(list_->viewport(), Qt::LeftButton, {}, CentreOf(list_, 1));
    for (int row : {2, 3, 4})
        DragOver(list_, row);
    QTest::mouseRelease(list_->viewport(), Qt::LeftButton, {}, CentreOf(list_, 4));
    QCOMPARE(Texts(list_), (QStringList{"/m/1.mp3", "/m/3.mp3", "/m/4.mp3", "/m/5.mp3", "/m/2.mp3", "/m/6.mp3"}));
    QCOMPARE(list_->selectedItems(), QList<QTreeWidgetItem*>{list_->topLevelItem(4)});
    // Moves without the button held reorder nothing.
    DragOver(list_, 0);
    QCOMPARE(list_->topLevelItem(0)->text(0), QStringLiteral("/m/1.mp3"));
}

void FileListTest::equalTextsAreNeverSwapped()
{
    Fill({"/m/a.mp3", "/m/a.mp3", "/m/b.mp3"});
    QTest::mousePress(list_->viewport(), Qt::LeftButton, {}, CentreOf(list_, 0));
    // Row 1 holds the same text as the dragged entry, so no swap happens and the selection stays
    // on row 0.
    DragOver(list_, 1, 400);
    QCOMPARE(Texts(list_), (QStringList{"/m/a.mp3", "/m/a.mp3", "/m/b.mp3"}));
    QCOMPARE(list_->selectedItems(), QList<QTreeWidgetItem*>{list_->topLevelItem(0)});
    // The dragged entry is still the first, so a different text swaps with it.
    DragOver(list_, 2);
    QTest::mouseRelease(list_->viewport(), Qt::LeftButton, {}, CentreOf(list_, 2));
    QCOMPARE(Texts(list_), (QStringList{"/m/b.mp3", "/m/a.mp3", "/m/a.mp3"}));
}

void FileListTest::dragCursorDuringTheDrag()
{
    Fill({"/m/1.mp3", "/m/2.mp3"});
    QTest::mousePress(list_->viewport(), Qt::LeftButton, {}, CentreOf(list_, 0));
    // While the button is down, the viewport shows a bitmap cursor.
    QCOMPARE(list_->viewport()->cursor().shape(), Qt::BitmapCursor);
    QTest::mouseRelease(list_->viewport(), Qt::LeftButton, {}, CentreOf(list_, 0));
    // Released, the list shows the window's pointer again.
    QVERIFY(!list_->viewport()->testAttribute(Qt::WA_SetCursor));

    // A window started from an empty folder falls back to the arrow on press instead of the bitmap
    // cursor.
    TestWindow withoutImage(environment_->Path(QStringLiteral("empty-program-folder")));
    withoutImage.Start();
    auto* otherList = withoutImage.Find<QTreeWidget>("ListView1");
    withoutImage.dialogs.openFilesAnswers.append({"/m/1.mp3"});
    withoutImage.form->ListCommands().PushButton1_Click();
    QTest::mousePress(otherList->viewport(), Qt::LeftButton, {}, CentreOf(otherList, 0));
    QCOMPARE(otherList->viewport()->cursor().shape(), Qt::ArrowCursor);
    QTest::mouseRelease(otherList->viewport(), Qt::LeftButton, {}, CentreOf(otherList, 0));
}

void FileListTest::dragAfterItsEntryWasRemovedDoesNothing()
{
    Fill({"/m/1.mp3", "/m/2.mp3", "/m/3.mp3"});
    QTest::mouseClick(list_->viewport(), Qt::LeftButton, {}, CentreOf(list_, 1));
    QTest::keyClick(list_, Qt::Key_Delete);
    // A point near the bottom edge below the two remaining rows, so the press lands on no entry.
    const QPoint emptySpace(20, list_->viewport()->height() - 5);
    QTest::mousePress(list_->viewport(), Qt::LeftButton, {}, emptySpace);
    DragOver(list_, 0);
    DragOver(list_, 1);
    // A drag that starts on no entry swaps nothing, even when it passes over rows.
    QTest::mouseRelease(list_->viewport(), Qt::LeftButton, {}, emptySpace);
    QCOMPARE(Texts(list_), (QStringList{"/m/1.mp3", "/m/3.mp3"}));

    QTest::mouseClick(list_->viewport(), Qt::LeftButton, {}, CentreOf(list_, 0));
    // Clearing through the handler and refilling gives the same result: a press on empty space
    // drags nothing.
    window_->form->ListCommands().PushButton4_Click();
    Fill({"/m/x.mp3", "/m/y.mp3"});
    QTest::mousePress(list_->viewport(), Qt::LeftButton, {}, emptySpace);
    DragOver(list_, 1);
    QTest::mouseRelease(list_->viewport(), Qt::LeftButton, {}, emptySpace);
    QCOMPARE(Texts(list_), (QStringList{"/m/x.mp3", "/m/y.mp3"}));
}

void FileListTest::swapsScrollAtTheScreenThresholds_data()
{
    QTest::addColumn<int>("topRow");    // the first row in view before the drag
    QTest::addColumn<int>("pressRow");
    QTest::addColumn<int>("hoverRow");
    QTest::addColumn<qreal>("screenY");
    // When shownRow is set, it is out of view before the step and must come into view exactly when
    // scrolls is true.
    QTest::addColumn<int>("shownRow");  // a row out of view before the step, or -1
    QTest::addColumn<bool>("scrolls");
    // With row 3 at the top, dragging row 4 onto row 3 with screen y 300 or 304 scrolls up so that
    // row 2 shows, while 305 and 364 do not scroll.
    QTest::newRow("up at 300 brings the entry before into view") << 3 << 4 << 3 << 300.0 << 2 << true;
    QTest::newRow("up at 304") << 3 << 4 << 3 << 304.0 << 2 << true;
    QTest::newRow("at 305 nothing scrolls") << 3 << 4 << 3 << 305.0 << 2 << false;
    QTest::newRow("at 364 nothing scrolls") << 3 << 4 << 3 << 364.0 << 2 << false;
    // There is no entry before row 0, so even at 300 nothing scrolls.
    QTest::newRow("onto entry 1 at 300") << 0 << 1 << 0 << 300.0 << -1 << false;
    // Row 29 is the last of 30, so even at 400 nothing scrolls.
    QTest::newRow("onto the last entry at 400") << 22 << 28 << 29 << 400.0 << -1 << false;
}

void FileListTest::swapsScrollAtTheScreenThresholds()
{
    QFETCH(int, topRow);
    QFETCH(int, pressRow);
    QFETCH(int, hoverRow);
    QFETCH(qreal, screenY);
    QFETCH(int, shownRow);
    QFETCH(bool, scrolls);
    // Thirty entries are more than the viewport holds, so scrolling is possible in both
    // directions.
    QStringList texts;
    for (int i = 1; i <= 30; ++i)
        texts.append(QStringLiteral("/m/%1.mp3").arg(i));
    Fill(texts);
    // Puts topRow at the top of the view; the shownRow check then confirms the starting point.
    list_->scrollToItem(list_->topLevelItem(topRow), QAbstractItemView::PositionAtTop);
    if (shownRow >= 0)
        QVERIFY(!IsShown(list_, shownRow));
    const int scrollBefore = list_->verticalScrollBar()->value();
    QTest::mousePress(list_->viewport(), Qt::LeftButton, {}, CentreOf(list_, pressRow));
    DragOver(list_, hoverRow, screenY);
    // The one move swaps the pressed entry into the hovered row, whether or not the list scrolls.
    QCOMPARE(list_->topLevelItem(hoverRow)->text(0), texts[pressRow]);
    QCOMPARE(list_->verticalScrollBar()->value() != scrollBefore, scrolls);
    if (shownRow >= 0)
        QCOMPARE(IsShown(list_, shownRow), scrolls);
    QTest::mouseRelease(list_->viewport(), Qt::LeftButton, {}, CentreOf(list_, hoverRow));
}

void FileListTest::entriesPastEitherEndAreOutOfRange()
{
    // What the batch reads when the list shrank under it.
    Fill({"/m/1.mp3"});
    const ConversionRequest request = window_->form->RequestFromControls();
    // Entries are counted from 1, so index 1 is the first and only entry.
    QCOMPARE(request.EntryWhenStarted(1), QStringLiteral("/m/1.mp3"));
    // Index 0 and index 2, one past each end of a one-entry list, both throw an ApplicationError
    // whose description is SubscriptOutOfRange; reaching QFAIL means the read succeeded.
    for (const int index : {0, 2}) {
        try {
            request.EntryWhenStarted(index);
            QFAIL(qPrintable(QStringLiteral("entry %1 was read").arg(index)));
        } catch (const ApplicationError& error) {
            QCOMPARE(error.Description(), ErrorText::SubscriptOutOfRange);
        }
    }
}

QTEST_MAIN(FileListTest)
#include "tst_file_list.moc"
