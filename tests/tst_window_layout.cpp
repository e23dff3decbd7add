#include "TestEnvironment.h"
#include "TestWindow.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

class WindowLayoutTest : public QObject {
    Q_OBJECT

private slots:
    void controlsStandWhereTheLayoutPutsThem_data();
    void controlsStandWhereTheLayoutPutsThem();
    void captionsFontsTabOrderAndHint();
};

void WindowLayoutTest::controlsStandWhereTheLayoutPutsThem_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::newRow("list") << "ListView1" << QRect(8, 8, 520, 169);
    QTest::newRow("start") << "PushButton2" << QRect(8, 544, 520, 27);
    QTest::newRow("progress") << "ProgressBar1" << QRect(8, 579, 520, 27);
    QTest::newRow("browse") << "PushButton7" << QRect(400, 20, 40, 23);
}

void WindowLayoutTest::controlsStandWhereTheLayoutPutsThem()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    TestEnvironment environment;
    TestWindow window;
    window.Start();
    QCOMPARE(window.form->size(), QSize(536, 613));
    QCOMPARE(window.Find<QWidget>(name)->geometry(), geometry);
}

void WindowLayoutTest::captionsFontsTabOrderAndHint()
{
    TestEnvironment environment;
    TestWindow window;
    window.Start();
    const QStringList order{"Command1", "ListView1",   "ProgressBar1", "PushButton1", "PushButton3",
                            "PushButton2", "PushButton4", "PushButton5", "Frame3", "Slider1",
                            "Frame4",   "Combo1",      "Frame5",       "Slider2",     "Frame2",
                            "Option1",  "Option2",     "Frame1",       "Text1",       "PushButton7"};
    // The named controls in the order of the focus chain, which also holds their inner parts.
    QStringList chain;
    QWidget* widget = window.Find<QWidget>("Command1");
    do {
        if (order.contains(widget->objectName()) && !chain.contains(widget->objectName()))
            chain.append(widget->objectName());
        widget = widget->nextInFocusChain();
    } while (widget != window.Find<QWidget>("Command1"));
    QCOMPARE(chain, order);

    const QHash<QString, QString> captions{{"PushButton1", "Add MP3 File(s)"},
                                           {"PushButton3", "Add All MP3 File(s) In Folder"},
                                           {"PushButton2", "Start Converting"},
                                           {"PushButton4", "Clear List"},
                                           {"PushButton5", "Load Sample/Example Files"},
                                           {"PushButton7", "..."}};
    for (auto caption = captions.begin(); caption != captions.end(); ++caption) {
        auto* button = window.Find<QPushButton>(caption.key());
        QCOMPARE(button->text(), caption.value());
        QCOMPARE(button->font().family(), QStringLiteral("Arial"));
        QCOMPARE(button->font().pointSizeF(), 11.25);
        QVERIFY(button->font().bold());
    }
    QCOMPARE(window.form->font().pointSizeF(), 9.0);
    QVERIFY(window.Find<QLabel>("Label1")->font().bold());
    QCOMPARE(window.Find<QLabel>("Label2")->text(), QStringLiteral("Increase"));
    QCOMPARE(window.Find<QGroupBox>("Frame4")->title(), QStringLiteral("Kilobits Per Second"));
    QCOMPARE(window.Find<QGroupBox>("Frame2")->title(), QStringLiteral("Save Option"));
    QCOMPARE(window.Find<QGroupBox>("Frame1")->title(), QString());
    QCOMPARE(window.Find<QRadioButton>("Option2")->text(), QStringLiteral("Save results in folder of original file"));
    QCOMPARE(window.form->ProgressCaption(), QStringLiteral("Progress Bar"));
    QCOMPARE(window.Find<QWidget>("ListView1")->toolTip(),
             QStringLiteral("Drag and drop files here. Double-click item to remove it. Move | line to right and "
                            "out of window to reveal full names."));
    QCOMPARE(window.form->minimumSize(), window.form->maximumSize());
}

QTEST_MAIN(WindowLayoutTest)
#include "tst_window_layout.moc"
