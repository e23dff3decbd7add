// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestEnvironment.h"
#include "TestWindow.h"

#include <QPushButton>
#include <QScreen>
#include <QTest>

// The window placed as the program places it, on a real X screen of the size and at the scale
// that this run was started with (see tests/CMakeLists.txt): it lies whole on the screen, and
// "Start Converting" can be seen and pressed. A screen tall enough keeps the designed layout.
class ScreenFitTest : public QObject {
    Q_OBJECT

private slots:
    void theWindowLiesWholeOnTheScreenWithStartInReach();
};

void ScreenFitTest::theWindowLiesWholeOnTheScreenWithStartInReach()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    TestEnvironment environment;
    TestWindow window;
    window.form = std::make_unique<Form1>(window.dialogs, QStringLiteral(BREVANTO_PROGRAM_DIR));
    window.form->FitOnScreen();
    window.form->Form_Load();
    window.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.form.get()));

    const QRect screen = window.form->screen()->availableGeometry();
    const QRect frame = window.form->frameGeometry();
    qInfo("screen %dx%d at scale %s: window %dx%d at %d,%d", screen.width(), screen.height(),
          qgetenv("QT_SCALE_FACTOR").constData(), frame.width(), frame.height(), frame.x(), frame.y());
    QVERIFY2(screen.contains(frame), qPrintable(QStringLiteral("frame %1,%2 %3x%4").arg(frame.x()).arg(frame.y())
                                                    .arg(frame.width()).arg(frame.height())));

    auto* start = window.Find<QPushButton>(QStringLiteral("PushButton2"));
    const QRect startOnScreen(start->mapToGlobal(QPoint(0, 0)), start->size());
    QVERIFY(screen.contains(startOnScreen));
    QVERIFY(start->visibleRegion() == QRegion(start->rect()));
    // The button is what lies under the pointer at its centre, and a click there presses it.
    const QPoint centre = startOnScreen.center();
    QCOMPARE(QApplication::widgetAt(centre), start);
    QTest::mouseClick(start, Qt::LeftButton, {}, start->mapFromGlobal(centre));
    QVERIFY(window.WaitForBatchEnd());
    QCOMPARE(window.dialogs.MessageTexts(),
             QStringList{QStringLiteral(
                 "The increase/decrease is set to 0. Please move slider to set increase/decrease and try again.")});

    // Where the designed window (with the preview's band below it) fits with a title bar above
    // it, it is the designed window.
    const QSize designed(536, 613 + 64);
    if (screen.height() >= designed.height() + 60)
        QCOMPARE(window.form->size(), designed);
}

QTEST_MAIN(ScreenFitTest)
#include "tst_screen_fit.moc"
