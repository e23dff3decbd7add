// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestEnvironment.h"
#include "TestWindow.h"

#include "app/CaptionProgressBar.h"

#include <QAccessible>
#include <QPushButton>
#include <QTest>

// The window as a screen reader meets it.
class AccessibilityTest : public QObject {
    Q_OBJECT

private slots:
    void everyFocusableControlHasANameInTheUsersWords();
    void offWindowButtonIsNotPresented();
    void progressBarTellsItsCaptionAndShareDone();
    void onlyTheFocusedControlIsPresentedAsFocused();
};

namespace {
// Every widget reached by walking the window's accessibility tree, each with its interface.
void Walk(QAccessibleInterface* node, QHash<QWidget*, QAccessibleInterface*>& reached, int depth = 0)
{
    // Depth 20 bounds the walk should the tree loop back on itself; a failing QVERIFY here records
    // the failure and returns from this call only.
    QVERIFY(depth < 20);
    if (auto* widget = qobject_cast<QWidget*>(node->object()))
        reached.insert(widget, node);
    for (int i = 0; i < node->childCount(); ++i) {
        QAccessibleInterface* child = node->child(i);
        QVERIFY(child);
        // Each child must name this node as its parent, so moving up and down the tree agree.
        QCOMPARE(child->parent()->object(), node->object());
        Walk(child, reached, depth + 1);
    }
}
}  // namespace

void AccessibilityTest::everyFocusableControlHasANameInTheUsersWords()
{
    TestEnvironment environment;
    TestWindow window;
    window.Start();
    QHash<QWidget*, QAccessibleInterface*> reached;
    Walk(QAccessible::queryAccessibleInterface(window.form.get()), reached);

    QStringList focusable;
    // Skipped: widgets that Tab cannot reach, hidden ones, ones whose focus goes to a proxy (the
    // proxy is checked in their place) and Command1, which offWindowButtonIsNotPresented covers.
    for (QWidget* control : window.form->findChildren<QWidget*>()) {
        if (!(control->focusPolicy() & Qt::TabFocus) || !control->isVisibleTo(window.form.get())
            || control->focusProxy() || control == window.Find<QPushButton>(QStringLiteral("Command1")))
            continue;
        focusable.append(control->objectName());
        QVERIFY2(reached.contains(control), qPrintable(control->objectName()));
        const QAccessibleInterface* interface = reached.value(control);
        const QString name = interface->text(QAccessible::Name);
        // A name equal to the object name would mean a screen reader is given the internal name,
        // not words for the user.
        QVERIFY2(!name.isEmpty() && name != control->objectName(), qPrintable(control->objectName() + u':' + name));
        QVERIFY2(!interface->text(QAccessible::Description).isEmpty(), qPrintable(control->objectName()));
    }
    focusable.sort();
    // The exact sorted list pins the set, so any new focusable control fails here until it is
    // listed and given a name and description.
    QCOMPARE(focusable, (QStringList{"BeforeAfterButton", "Check1", "Combo1", "ListView1", "MatchLevels", "Option1",
                                     "Option2", "PreviewAt", "PreviewButton", "PushButton1", "PushButton2",
                                     "PushButton3", "PushButton4", "PushButton5", "PushButton7", "Slider1", "Slider2",
                                     "Text1"}));

    // ProgressBar1 takes no Tab focus, yet it must still carry a name.
    const QList<QPair<QString, QString>> names{{"Text1", "Output folder"},
                                                {"ListView1", "MP3 files to convert"},
                                                {"ProgressBar1", "Conversion progress"},
                                                {"Combo1", "Output bit rate"},
                                                {"Slider1", "Bass change in decibels"},
                                                {"Slider2", "Treble change in decibels"},
                                                {"PushButton7", "Browse for output folder"}};
    for (const auto& [control, name] : names)
        QCOMPARE(reached.value(window.Find<QWidget>(control))->text(QAccessible::Name), name);
    // The bit-rate box tells its choice as its value, not as its name.
    QAccessibleInterface* bitrate = reached.value(window.Find<QWidget>(QStringLiteral("Combo1")));
    QCOMPARE(bitrate->role(), QAccessible::ComboBox);
    QCOMPARE(bitrate->text(QAccessible::Value), QStringLiteral("128 kbps"));
    QVERIFY(bitrate->state().editable);
    // The frames of the sliders are named by their caption, which tells the amount.
    window.Find<QSlider>(QStringLiteral("Slider1"))->triggerAction(QAbstractSlider::SliderPageStepAdd);
    QCOMPARE(reached.value(window.Find<QWidget>(QStringLiteral("Frame3")))->text(QAccessible::Name),
             QStringLiteral("Bass Increase +5 dB"));
}

void AccessibilityTest::offWindowButtonIsNotPresented()
{
    TestEnvironment environment;
    TestWindow window;
    window.Start();
    auto* command1 = window.Find<QPushButton>(QStringLiteral("Command1"));
    QVERIFY(QTest::qWaitForWindowActive(window.form.get()));
    // At start-up the focus rests on Command1, yet the walk below must not reach it.
    QCOMPARE(QApplication::focusWidget(), command1);

    QHash<QWidget*, QAccessibleInterface*> reached;
    QAccessibleInterface* windowInterface = QAccessible::queryAccessibleInterface(window.form.get());
    Walk(windowInterface, reached);
    QVERIFY(!reached.contains(command1));
    QVERIFY(reached.contains(window.Find<QWidget>(QStringLiteral("ListView1"))));
    // The window reports no focused child even though Command1 holds the focus.
    QCOMPARE(windowInterface->focusChild(), nullptr);
    // Should a focus change still ask about it, it has nothing to say.
    QAccessibleInterface* button = QAccessible::queryAccessibleInterface(command1);
    QVERIFY(button);
    QCOMPARE(button->role(), QAccessible::NoRole);
    QCOMPARE(button->text(QAccessible::Name), QString());
    QVERIFY(button->state().invisible);
    QVERIFY(!button->state().focusable);
    // The button is not among the window's children even when asked for directly.
    QCOMPARE(windowInterface->indexOfChild(button), -1);
}

void AccessibilityTest::progressBarTellsItsCaptionAndShareDone()
{
    TestEnvironment environment;
    TestWindow window;
    window.Start();
    auto* progress = window.Find<CaptionProgressBar>(QStringLiteral("ProgressBar1"));
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(progress);
    QCOMPARE(bar->role(), QAccessible::ProgressBar);
    // Before any caption is set, the description is "Progress Bar" and the value "0%".
    QCOMPARE(bar->text(QAccessible::Description), QStringLiteral("Progress Bar"));
    QCOMPARE(bar->text(QAccessible::Value), QStringLiteral("0%"));

    progress->SetCaption(QStringLiteral("Processing: song.mp3"));
    // 100/3 is 33.33…, which the bar reports as "33%" and as the whole number 33 out of 100.
    progress->SetExactValue(100.0 / 3);
    QCOMPARE(bar->text(QAccessible::Name), QStringLiteral("Conversion progress"));
    QCOMPARE(bar->text(QAccessible::Description), QStringLiteral("Processing: song.mp3"));
    QCOMPARE(bar->text(QAccessible::Value), QStringLiteral("33%"));
    QAccessibleValueInterface* value = bar->valueInterface();
    QVERIFY(value);
    QCOMPARE(value->currentValue().toInt(), 33);
    QCOMPARE(value->maximumValue().toInt(), 100);
}

void AccessibilityTest::onlyTheFocusedControlIsPresentedAsFocused()
{
    TestEnvironment environment;
    TestWindow window;
    window.Start();
    QVERIFY(QTest::qWaitForWindowActive(window.form.get()));
    auto* list = window.Find<FileListView>(QStringLiteral("ListView1"));
    list->Append(QStringLiteral("/m/a.mp3"));
    list->Append(QStringLiteral("/m/b.mp3"));
    QAccessibleInterface* listInterface = QAccessible::queryAccessibleInterface(list);
    // Names of the list's cells whose state says focused, read afresh on each call.
    const auto focusedCells = [&] {
        QStringList focused;
        for (int i = 0; i < listInterface->childCount(); ++i) {
            QAccessibleInterface* cell = listInterface->child(i);
            if (cell->state().focused)
                focused.append(cell->text(QAccessible::Name));
        }
        return focused;
    };
    // One Tab from Command1 must land on the list.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), list);
    // Down makes the second entry current, so only "/m/b.mp3" may claim focus.
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(focusedCells(), QStringList{QStringLiteral("/m/b.mp3")});
    // With the focus elsewhere, no cell may claim it, though the list keeps its current entry.
    QTest::keyClick(list, Qt::Key_Tab);
    QVERIFY(QApplication::focusWidget() != list);
    QCOMPARE(focusedCells(), QStringList());
    // Back in the list, the user is where they left it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(focusedCells(), QStringList{QStringLiteral("/m/b.mp3")});
}

QTEST_MAIN(AccessibilityTest)
#include "tst_accessibility.moc"
