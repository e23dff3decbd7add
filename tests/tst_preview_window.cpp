// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestEnvironment.h"
#include "TestWindow.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

// The window where the system has no sound server: the preview says why it cannot play.
class PreviewWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void withoutAnAudioOutputThePreviewIsOffAndSaysWhy();
};

void PreviewWindowTest::initTestCase()
{
    // Points PulseAudio clients at a socket that does not exist, so no sound server can be
    // reached; it is set here so that it holds before any window in this test is built.
    qputenv("PULSE_SERVER", "unix:/nonexistent/brevanto-test/native");
}

void PreviewWindowTest::withoutAnAudioOutputThePreviewIsOffAndSaysWhy()
{
    TestEnvironment environment;
    TestWindow window;
    QElapsedTimer clock;
    clock.start();
    window.Start();
    // Start has to return within ten seconds even when the audio connection fails; the message
    // gives the time taken.
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QStringLiteral("%1 ms").arg(clock.elapsed())));
    // All four preview controls must be disabled and carry the same tooltip.
    for (const char* name : {"PreviewButton", "BeforeAfterButton", "PreviewAt", "MatchLevels"}) {
        const auto* control = window.Find<QWidget>(QString::fromLatin1(name));
        QVERIFY2(!control->isEnabled(), name);
        QCOMPARE(control->toolTip(), QStringLiteral("No audio output device: the preview has nowhere to play."));
    }
    auto* play = window.Find<QPushButton>(QStringLiteral("PreviewButton"));
    QCOMPARE(WithoutMnemonic(play->text()), QStringLiteral("Preview"));
    // The level-matching box stays checked even though it is disabled.
    QVERIFY(window.Find<QCheckBox>(QStringLiteral("MatchLevels"))->isChecked());
    // Space on the list and B do nothing, and nothing hangs.
    auto* list = window.Find<QWidget>(QStringLiteral("ListView1"));
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Space);
    QTest::keyClick(list, Qt::Key_B);
    QCOMPARE(WithoutMnemonic(play->text()), QStringLiteral("Preview"));
    // The before/after button still reads "After", so B did not switch it.
    QCOMPARE(window.Find<QPushButton>(QStringLiteral("BeforeAfterButton"))->text(), QStringLiteral("After"));
}

QTEST_MAIN(PreviewWindowTest)
#include "tst_preview_window.moc"
