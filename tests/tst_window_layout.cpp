#include "TestEnvironment.h"
#include "TestWindow.h"

#include <QPushButton>
#include <QTest>

class WindowLayoutTest : public QObject {
    Q_OBJECT

private slots:
    void controlsStandWhereTheLayoutPutsThem_data();
    void controlsStandWhereTheLayoutPutsThem();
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

QTEST_MAIN(WindowLayoutTest)
#include "tst_window_layout.moc"
