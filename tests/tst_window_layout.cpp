// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestEnvironment.h"
#include "TestWindow.h"
#include "app/CaptionProgressBar.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

// Checks the form against its designed layout: the position and size of each control, the focus
// order, the captions and fonts, and a fixed window size.
class WindowLayoutTest : public QObject {
    Q_OBJECT

private slots:
    void controlsStandWhereTheLayoutPutsThem_data();
    void controlsStandWhereTheLayoutPutsThem();
    void captionsFontsTabOrderAndHint();
};

void WindowLayoutTest::controlsStandWhereTheLayoutPutsThem_data()
{
    QTest::addColumn<QString>("parent");
    // Units of 1/15 pixel, so 7800 wide becomes 520 pixels and 405 becomes 27.
    QTest::addColumn<QRect>("twips");  // left, top, width, height within the parent
    const auto row = [](const char* name, const char* parent, int left, int top, int width, int height) {
        QTest::newRow(name) << QString::fromLatin1(parent) << QRect(left, top, width, height);
    };
    // A negative left puts this button 48 pixels beyond the form's left edge, where it cannot be
    // seen.
    row("Command1", "Form1", -720, 2640, 615, 495);
    row("ListView1", "Form1", 120, 120, 7800, 2535);
    row("ProgressBar1", "Form1", 120, 8680, 7800, 405);
    row("PushButton1", "Form1", 120, 2750, 3840, 405);
    row("PushButton3", "Form1", 4080, 2750, 3840, 405);
    row("PushButton2", "Form1", 120, 8160, 7800, 405);
    row("PushButton4", "Form1", 120, 3260, 3840, 405);
    row("PushButton5", "Form1", 4080, 3260, 3840, 405);
    row("Frame3", "Form1", 120, 3705, 7800, 765);
    row("Slider1", "Frame3", 1200, 240, 5400, 480);
    row("Label1", "Frame3", 240, 300, 825, 225);
    row("Label2", "Frame3", 6720, 300, 750, 225);
    row("Frame4", "Form1", 120, 5370, 7800, 800);
    row("Combo1", "Frame4", 240, 300, 7320, 345);
    row("Frame5", "Form1", 120, 4545, 7800, 765);
    row("Slider2", "Frame5", 1200, 240, 5400, 480);
    row("Label3", "Frame5", 6720, 300, 750, 225);
    row("Label4", "Frame5", 240, 300, 825, 225);
    row("Frame2", "Form1", 120, 6230, 7800, 1815);
    row("Option1", "Frame2", 240, 300, 3615, 255);
    row("Option2", "Frame2", 240, 1410, 3615, 255);
    row("Check1", "Frame2", 3960, 1410, 3615, 255);
    row("Frame1", "Frame2", 480, 510, 6840, 810);
    row("Text1", "Frame1", 240, 300, 5670, 345);
    row("PushButton7", "Frame1", 6000, 300, 600, 345);
}

void WindowLayoutTest::controlsStandWhereTheLayoutPutsThem()
{
    QFETCH(QString, parent);
    QFETCH(QRect, twips);
    // Rounds to the nearest pixel: 2535 gives 169, and 2750 gives 183.33, rounded to 183.
    const auto pixels = [](int value) { return qRound(value / 15.0); };
    TestEnvironment environment;
    TestWindow window;
    window.Start();
    // The designed window, and the preview's band below it.
    QCOMPARE(window.form->size(), QSize(536, 613 + 64));
    // The row's tag is the control's object name, so each row finds its own control.
    const QWidget* control = window.Find<QWidget>(QString::fromLatin1(QTest::currentDataTag()));
    QCOMPARE(control->parentWidget()->objectName(), parent);
    QCOMPARE(control->geometry(), QRect(pixels(twips.left()), pixels(twips.top()), pixels(twips.width()),
                                        pixels(twips.height())));
}

void WindowLayoutTest::captionsFontsTabOrderAndHint()
{
    TestEnvironment environment;
    TestWindow window;
    window.Start();
    const QStringList order{"Command1", "ListView1",   "ProgressBar1", "PushButton1", "PushButton3",
                            "PushButton2", "PushButton4", "PushButton5", "Frame3", "Slider1",
                            "Frame4",   "Combo1",      "Frame5",       "Slider2",     "Frame2",
                            "Option1",  "Option2",     "Check1",       "Frame1",      "Text1",
                            "PushButton7", "PreviewButton", "BeforeAfterButton", "PreviewAt", "MatchLevels"};
    // The named controls in the order of the focus chain, which also holds their inner parts.
    QStringList chain;
    QWidget* widget = window.Find<QWidget>("Command1");
    // The focus chain is a ring, so the walk stops on coming back to Command1. Unnamed inner
    // parts, and names seen before, are skipped, so each control counts once.
    do {
        if (order.contains(widget->objectName()) && !chain.contains(widget->objectName()))
            chain.append(widget->objectName());
        widget = widget->nextInFocusChain();
    } while (widget != window.Find<QWidget>("Command1"));
    // Comparing whole lists checks both that every listed control takes focus and that it comes in
    // the listed order.
    QCOMPARE(chain, order);

    const QHash<QString, QString> captions{{"PushButton1", "Add MP3 File(s)"},
                                           {"PushButton3", "Add All MP3 File(s) In Folder"},
                                           {"PushButton2", "Start Converting"},
                                           {"PushButton4", "Clear List"},
                                           {"PushButton5", "Load Sample/Example Files"},
                                           {"PushButton7", "..."}};
    // Each button is checked on its own, so the hash's iteration order does not matter.
    for (auto caption = captions.begin(); caption != captions.end(); ++caption) {
        auto* button = window.Find<QPushButton>(caption.key());
        QCOMPARE(WithoutMnemonic(button->text()), caption.value());
        QCOMPARE(button->font().family(), QStringLiteral("Arial"));
        QCOMPARE(button->font().pointSizeF(), 11.25);
        QVERIFY(button->font().bold());
    }
    // The form keeps 9 points while the six buttons carry their own 11.25-point bold Arial.
    QCOMPARE(window.form->font().pointSizeF(), 9.0);
    QVERIFY(window.Find<QLabel>("Label1")->font().bold());
    QCOMPARE(window.Find<QLabel>("Label2")->text(), QStringLiteral("Increase"));
    QCOMPARE(WithoutMnemonic(window.Find<QGroupBox>("Frame4")->title()), QStringLiteral("Kilobits Per Second"));
    QCOMPARE(WithoutMnemonic(window.Find<QGroupBox>("Frame2")->title()), QStringLiteral("Save Option"));
    QCOMPARE(WithoutMnemonic(window.Find<QGroupBox>("Frame1")->title()), QString());
    QCOMPARE(WithoutMnemonic(window.Find<QRadioButton>("Option2")->text()), QStringLiteral("Save results in folder of original file"));
    QCOMPARE(window.Find<CaptionProgressBar>("ProgressBar1")->Caption(), QStringLiteral("Progress Bar"));
    QCOMPARE(window.Find<QWidget>("ListView1")->toolTip(),
             QStringLiteral("Drag and drop files here. Double-click item to remove it. Move | line to right and "
                            "out of window to reveal full names."));
    // Equal minimum and maximum sizes mean the user cannot resize the window.
    QCOMPARE(window.form->minimumSize(), window.form->maximumSize());
}

QTEST_MAIN(WindowLayoutTest)
#include "tst_window_layout.moc"
