// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestEnvironment.h"
#include "TestWindow.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

namespace {
// Moves the mouse to the middle of `widget` with no button held, as the user hovers.
void HoverOver(QWidget* widget, QPoint position = {})
{
    // A null point stands for the middle; since QPoint(0, 0) is null, the top-left corner itself
    // cannot be asked for.
    QTest::mouseMove(widget, position.isNull() ? widget->rect().center() : position);
}
}  // namespace

// Checks the window's pointer: a 32 by 32 hand image over enabled buttons, the arrow over frames
// and over disabled or imageless buttons, and the hourglass while busy.
class PointerTest : public QObject {
    Q_OBJECT

private slots:
    void handOverButtonsArrowElsewhere_data();
    void handOverButtonsArrowElsewhere();
    void hourglassStaysWhileBusy();
    void aGreyedOutButtonShowsTheArrow();
    void withoutTheImageTheButtonsShowTheArrow();
};

void PointerTest::handOverButtonsArrowElsewhere_data()
{
    // Each row pairs a button with an area next to it, so the pointer moves from the hand to the
    // arrow.
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("area");
    QTest::newRow("add files, bass frame") << "PushButton1" << "Frame3";
    QTest::newRow("start, save frame") << "PushButton2" << "Frame2";
    QTest::newRow("add folder, bit-rate frame") << "PushButton3" << "Frame4";
    QTest::newRow("clear, treble frame") << "PushButton4" << "Frame5";
    // Form1 is the window itself, hovered at a fixed point clear of its controls.
    QTest::newRow("samples, window") << "PushButton5" << "Form1";
    QTest::newRow("browse, folder frame") << "PushButton7" << "Frame1";
    QTest::newRow("browse, folder box") << "PushButton7" << "Text1";
    QTest::newRow("add files, list") << "PushButton1" << "ListView1";
}

void PointerTest::handOverButtonsArrowElsewhere()
{
    QFETCH(QString, button);
    QFETCH(QString, area);
    TestEnvironment environment;
    TestWindow window;
    Form1& form = window.Start();
    HoverOver(window.Find<QPushButton>(button));
    // The cursor is read from the form, not the hovered button; the hand is told by its bitmap
    // shape and its 32 by 32 size.
    QCOMPARE(form.cursor().shape(), Qt::BitmapCursor);
    QCOMPARE(form.cursor().pixmap().size(), QSize(32, 32));
    QWidget* target = area == "Form1" ? &form : window.Find<QWidget>(area);
    // A tree widget's rows lie in its viewport, which is the widget that receives the mouse move.
    if (auto* list = qobject_cast<QTreeWidget*>(target))
        target = list->viewport();
    // A point of the area itself, not of a control on it.
    HoverOver(target, area == "Form1" ? QPoint(530, 190) : QPoint(3, target->height() - 3));
    // The arrow must return as soon as the pointer is over plain area.
    QCOMPARE(form.cursor().shape(), Qt::ArrowCursor);
}

void PointerTest::hourglassStaysWhileBusy()
{
    TestEnvironment environment;
    TestWindow window;
    Form1& form = window.Start();
    // While this is set, the wait cursor holds over buttons, frames and the list alike.
    form.SetBusyPointer(true);
    HoverOver(window.Find<QPushButton>("PushButton1"));
    QCOMPARE(form.cursor().shape(), Qt::WaitCursor);
    HoverOver(window.Find<QGroupBox>("Frame3"), {3, 3});
    HoverOver(window.Find<QTreeWidget>("ListView1")->viewport());
    // Only the shape after both moves is compared; the frame corner is passed through on the way
    // to the list.
    QCOMPARE(form.cursor().shape(), Qt::WaitCursor);
    QVERIFY(form.IsBusy());
    form.SetBusyPointer(false);
    HoverOver(window.Find<QPushButton>("PushButton1"));
    // Once cleared, the hand shows again on the next hover over a button.
    QCOMPARE(form.cursor().shape(), Qt::BitmapCursor);
}

void PointerTest::aGreyedOutButtonShowsTheArrow()
{
    TestEnvironment environment;
    TestWindow window;
    Form1& form = window.Start();
    // Choosing Option2 disables the browse button, which the next lines confirm.
    window.Find<QRadioButton>("Option2")->click();
    auto* browse = window.Find<QPushButton>("PushButton7");
    QVERIFY(!browse->isEnabled());
    // Hovering an enabled button first brings up the hand, so the arrow over the disabled one is a
    // change from that state.
    HoverOver(window.Find<QPushButton>("PushButton1"), {5, 5});
    QCOMPARE(form.cursor().shape(), Qt::BitmapCursor);
    HoverOver(browse);
    QCOMPARE(form.cursor().shape(), Qt::ArrowCursor);
}

void PointerTest::withoutTheImageTheButtonsShowTheArrow()
{
    TestEnvironment environment;
    // An empty program folder, so the hand image cannot be loaded.
    TestWindow window(environment.Path(QStringLiteral("empty-program-folder")));
    Form1& form = window.Start();
    // The image that cannot be loaded raises no dialog; the buttons fall back to the arrow
    // instead.
    QVERIFY(window.dialogs.shown.isEmpty());
    HoverOver(window.Find<QPushButton>("PushButton2"));
    QCOMPARE(form.cursor().shape(), Qt::ArrowCursor);
}

QTEST_MAIN(PointerTest)
#include "tst_pointer.moc"
