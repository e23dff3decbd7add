// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestEnvironment.h"
#include "TestWindow.h"
#include "app/FocusRing.h"

#include <QAccessible>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>

// The window driven by the keyboard alone.
class KeyboardTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void tabCyclesThroughTheVisibleControlsOnly();
    void enterAndSpacePressTheFocusedButton_data();
    void enterAndSpacePressTheFocusedButton();
    void altLettersReachTheirControls_data();
    void altLettersReachTheirControls();
    void focusRingIsTwoPixelsWideAroundTheFocusedControl();

private:
    // Both are made fresh by init before each test function and dropped by cleanup after it, so no
    // test sees another's focus, list or dialogs.
    std::unique_ptr<TestEnvironment> environment_;
    std::unique_ptr<TestWindow> window_;

    // The names of the controls that Tab reaches in turn, `steps` times from the focus now.
    QStringList TabThrough(int steps, bool backwards = false);
};

void KeyboardTest::init()
{
    environment_ = std::make_unique<TestEnvironment>();
    window_ = std::make_unique<TestWindow>();
    window_->Start();
    // Waiting until the window is active lets key clicks reach it and gives
    // QApplication::focusWidget() a widget before TabThrough and the focus checks dereference it.
    QVERIFY(QTest::qWaitForWindowActive(window_->form.get()));
}

void KeyboardTest::cleanup()
{
    // Released in the reverse order of creation: the window before the environment.
    window_.reset();
    environment_.reset();
}

QStringList KeyboardTest::TabThrough(int steps, bool backwards)
{
    QStringList reached;
    for (int i = 0; i < steps; ++i) {
        // The key goes to whatever holds the focus now, so each step starts where the last one
        // ended; Backtab walks the chain the other way.
        QTest::keyClick(QApplication::focusWidget(), backwards ? Qt::Key_Backtab : Qt::Key_Tab);
        QWidget* focus = QApplication::focusWidget();
        // The bit-rate box's text field is the box.
        if (qobject_cast<QComboBox*>(focus->parentWidget()))
            focus = focus->parentWidget();
        reached.append(focus->objectName());
    }
    return reached;
}

void KeyboardTest::tabCyclesThroughTheVisibleControlsOnly()
{
    auto* command1 = window_->Find<QPushButton>(QStringLiteral("Command1"));
    QCOMPARE(QApplication::focusWidget(), command1);
    // Thirteen controls in tab order, which is not the order of their names; Command1, which holds
    // the focus at start-up, is not among them.
    const QStringList cycle{"ListView1",   "PushButton1", "PushButton3", "PushButton2", "PushButton4", "PushButton5",
                            "Slider1",     "Combo1",      "Slider2",     "Option1",     "Check1",      "Text1",
                            "PushButton7"};
    // From the start-up holder once round, then round again: the holder is never met again.
    QCOMPARE(TabThrough(13), cycle);
    // This second pass starts at PushButton7, so its first step must wrap round to ListView1
    // rather than to Command1.
    QCOMPARE(TabThrough(13), cycle);
    QStringList backwards = cycle;
    std::reverse(backwards.begin(), backwards.end());
    // Backwards from PushButton7 the first stop is Text1, and after the wrap the last is
    // PushButton7 again: the reversed cycle with its first name moved to the end.
    QCOMPARE(TabThrough(13, true), QStringList(backwards.mid(1)) << backwards.first());
    // Without tab focus, Command1 can hold only the focus it was given at start-up.
    QVERIFY(!(command1->focusPolicy() & Qt::TabFocus));
    // Nor does a screen reader meet it.
    QAccessibleInterface* windowInterface = QAccessible::queryAccessibleInterface(window_->form.get());
    // indexOfChild gives -1 when the button is not among the window's accessible children.
    QCOMPARE(windowInterface->indexOfChild(QAccessible::queryAccessibleInterface(command1)), -1);
}

void KeyboardTest::enterAndSpacePressTheFocusedButton_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
    QTest::newRow("Space") << int(Qt::Key_Space);
}

void KeyboardTest::enterAndSpacePressTheFocusedButton()
{
    QFETCH(int, key);
    auto* clear = window_->Find<QPushButton>(QStringLiteral("PushButton4"));
    auto* start = window_->Find<QPushButton>(QStringLiteral("PushButton2"));
    // One entry gives Clear List something to remove, so an empty list afterwards shows the button
    // was pressed.
    window_->Find<FileListView>(QStringLiteral("ListView1"))->Append(QStringLiteral("/m/a.mp3"));
    clear->setFocus(Qt::TabFocusReason);
    QTest::keyClick(clear, Qt::Key(key));
    QCOMPARE(window_->ListTexts(), QStringList());
    // Start Converting with both sliders at 0 answers with its first check.
    start->setFocus(Qt::TabFocusReason);
    QTest::keyClick(start, Qt::Key(key));
    // QTRY_COMPARE polls until the message appears or it times out, since the dialog may come up
    // after the key click returns.
    QTRY_COMPARE(window_->dialogs.MessageTexts(),
             QStringList{QStringLiteral("The increase/decrease is set to 0. Please move slider to set "
                                        "increase/decrease and try again.")});
}

void KeyboardTest::altLettersReachTheirControls_data()
{
    QTest::addColumn<int>("letter");
    QTest::addColumn<QString>("control");
    QTest::newRow("Alt+B, the bass slider") << int(Qt::Key_B) << "Slider1";
    QTest::newRow("Alt+T, the treble slider") << int(Qt::Key_T) << "Slider2";
    QTest::newRow("Alt+K, the bit-rate box") << int(Qt::Key_K) << "Combo1";
    QTest::newRow("Alt+M, the list") << int(Qt::Key_M) << "ListView1";
    QTest::newRow("Alt+I, the second option") << int(Qt::Key_I) << "Option2";
    // An empty control marks a button: the test then checks that pressing it emptied the list, not
    // where the focus went.
    QTest::newRow("Alt+C, Clear List") << int(Qt::Key_C) << "";
}

void KeyboardTest::altLettersReachTheirControls()
{
    QFETCH(int, letter);
    QFETCH(QString, control);
    window_->Find<FileListView>(QStringLiteral("ListView1"))->Append(QStringLiteral("/m/a.mp3"));
    // The key goes to the window, not to a control, so the form has to resolve the shortcut
    // itself.
    QTest::keyClick(window_->form.get(), Qt::Key(letter), Qt::AltModifier);
    // A button's letter presses it.
    if (control.isEmpty()) {
        QTRY_COMPARE(window_->ListTexts(), QStringList());
        return;
    }
    QWidget* focus = QApplication::focusWidget();
    // The bit-rate box's text field stands for the box, as in TabThrough.
    if (qobject_cast<QComboBox*>(focus->parentWidget()))
        focus = focus->parentWidget();
    QCOMPARE(focus->objectName(), control);
    if (control == QStringLiteral("Option2"))
        QTRY_VERIFY(window_->Find<QRadioButton>(control)->isChecked());
}

void KeyboardTest::focusRingIsTwoPixelsWideAroundTheFocusedControl()
{
    auto* ring = window_->form->findChild<FocusRing*>();
    QVERIFY(ring);
    // The ring stays hidden while the focus is only the one set at start-up.
    QVERIFY(!ring->isVisible());
    // From Command1, two Tabs reach ListView1 and then PushButton1.
    const QStringList reached = TabThrough(2);
    QCOMPARE(reached.last(), QStringLiteral("PushButton1"));
    auto* button = window_->Find<QPushButton>(reached.last());
    QVERIFY(ring->isVisible());

    const QImage shot = window_->form->grab().toImage();
    const QColor highlight = window_->form->palette().color(QPalette::Active, QPalette::Highlight);
    // The button's rectangle in form coordinates, to match the pixels of the grabbed image.
    const QRect area(button->mapTo(window_->form.get(), QPoint(0, 0)), button->size());
    const int middleX = area.center().x();
    const int middleY = area.center().y();
    // Two pixels of the highlight stand on every side, a pixel away from the button.
    for (int offset : {2, 3}) {
        // QRect's bottom() and right() are the last pixels inside, so offset 1 on each side is the
        // gap beside the button and offsets 2 and 3 are the ring.
        QCOMPARE(shot.pixelColor(middleX, area.top() - offset), highlight);
        QCOMPARE(shot.pixelColor(middleX, area.bottom() + offset), highlight);
        QCOMPARE(shot.pixelColor(area.left() - offset, middleY), highlight);
        QCOMPARE(shot.pixelColor(area.right() + offset, middleY), highlight);
    }
    // Checked on the top side only: the fourth pixel out lies past the ring, so the ring is two
    // pixels wide, not wider.
    QVERIFY(shot.pixelColor(middleX, area.top() - 4) != highlight);

    // A click moves the focus by the mouse, and the ring goes.
    QTest::mouseClick(window_->Find<QPushButton>(QStringLiteral("PushButton5")), Qt::LeftButton);
    QVERIFY(!ring->isVisible());
}

QTEST_MAIN(KeyboardTest)
#include "tst_keyboard.moc"
