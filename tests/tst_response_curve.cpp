// SPDX-License-Identifier: GPL-3.0-or-later
#include "AudioProbe.h"
#include "TestEnvironment.h"
#include "TestWindow.h"
#include "app/ResponseCurve.h"
#include "tools/SoxCommandLine.h"
#include "tools/ToneResponse.h"

#include <QAccessible>
#include <QHelpEvent>
#include <QSlider>
#include <QToolTip>

// The curve beside the sliders: what it shows against what sox does with the same effects.
class ResponseCurveTest : public QObject {
    Q_OBJECT

private slots:
    void curveAgreesWithSox_data();
    void curveAgreesWithSox();
    void readoutFollowsTheSliders_data();
    void readoutFollowsTheSliders();
    void curveRisesWhereTheChangeRaises_data();
    void curveRisesWhereTheChangeRaises();
    void curveTakesNoFocusAndCoversNoControl();
};

namespace {
ResponseCurve* Curve(const TestWindow& window)
{
    const QList<ResponseCurve*> curves = window.form->findChildren<ResponseCurve*>();
    if (curves.size() != 1)
        qFatal("the window holds %d curves", int(curves.size()));
    return curves.first();
}

void SetSliders(const TestWindow& window, int bass, int treble)
{
    window.Find<QSlider>(QStringLiteral("Slider1"))->setValue(bass);
    window.Find<QSlider>(QStringLiteral("Slider2"))->setValue(treble);
}
}  // namespace

void ResponseCurveTest::curveAgreesWithSox_data()
{
    QTest::addColumn<int>("bass");
    QTest::addColumn<int>("treble");
    QTest::newRow("flat") << 0 << 0;
    QTest::newRow("bass +6") << 6 << 0;
    QTest::newRow("bass -10, treble +8") << -10 << 8;
    // Two passes of each: 20 and 20.
    QTest::newRow("bass +40, treble -40") << 40 << -40;
    // Passes of unequal size: 5 and 20 of bass, 13 and 20 of treble.
    QTest::newRow("bass -25, treble +33") << -25 << 33;
}

// The engine's own effects run through sox on sines: the curve is within 0.5 dB of what sox
// does, at the bass shelf's centre and below it, in the middle, at the treble shelf's centre
// and above it.
void ResponseCurveTest::curveAgreesWithSox()
{
    QFETCH(int, bass);
    QFETCH(int, treble);
    const QStringList effects = EffectChain(bass, treble);
    for (const double frequency : {50.0, 100.0, 1000.0, 3000.0, 10000.0}) {
        const double measured = SoxEffectsChangeDb(effects, frequency, int(ResponseSampleRate));
        const double shown = ToneResponse(bass, treble, frequency);
        QVERIFY2(std::abs(shown - measured) <= 0.5,
                 qPrintable(QStringLiteral("%1 Hz: sox %2 dB, curve %3 dB").arg(frequency).arg(measured).arg(shown)));
    }
}

void ResponseCurveTest::readoutFollowsTheSliders_data()
{
    QTest::addColumn<int>("bass");
    QTest::addColumn<int>("treble");
    QTest::addColumn<QString>("readout");
    QTest::newRow("flat") << 0 << 0 << "100 Hz: 0.0 dB, 10 kHz: 0.0 dB";
    QTest::newRow("bass +6") << 6 << 0 << "100 Hz: +3.0 dB, 10 kHz: 0.0 dB";
    QTest::newRow("bass -10, treble +8") << -10 << 8 << "100 Hz: -5.0 dB, 10 kHz: +7.5 dB";
    QTest::newRow("bass +40, treble -40") << 40 << -40 << "100 Hz: +19.9 dB, 10 kHz: -35.8 dB";
    // Treble's shelf lowers 100 Hz by less than 0.05 dB: no "-0.0".
    QTest::newRow("treble -1") << 0 << -1 << "100 Hz: 0.0 dB, 10 kHz: -0.9 dB";
}

// The tooltip and what a screen reader is told read the change at 100 Hz and 10 kHz as the
// sliders stand.
void ResponseCurveTest::readoutFollowsTheSliders()
{
    QFETCH(int, bass);
    QFETCH(int, treble);
    QFETCH(QString, readout);
    TestEnvironment environment;
    TestWindow window;
    window.Start();
    // From elsewhere, so that every row moves both sliders.
    SetSliders(window, 17, -17);
    SetSliders(window, bass, treble);
    ResponseCurve* curve = Curve(window);
    QCOMPARE(curve->toolTip(), readout);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(curve);
    QCOMPARE(accessible->text(QAccessible::Description), readout);
    QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Bass and treble response"));

    const QPoint middle = curve->rect().center();
    QHelpEvent hover(QEvent::ToolTip, middle, curve->mapToGlobal(middle));
    QApplication::sendEvent(curve, &hover);
    QCOMPARE(QToolTip::text(), readout);
    QToolTip::hideText();
}

void ResponseCurveTest::curveRisesWhereTheChangeRaises_data()
{
    QTest::addColumn<int>("bass");
    QTest::addColumn<int>("treble");
    QTest::newRow("more bass, less treble") << 12 << -12;
    QTest::newRow("less bass, more treble") << -12 << 12;
    QTest::newRow("the most bass, the least treble") << 40 << -40;
}

// The drawn line stands above the middle where the change raises the sound and below it where
// it lowers it: at 30 Hz for bass, at 5 kHz for treble, where no mark or label is drawn.
void ResponseCurveTest::curveRisesWhereTheChangeRaises()
{
    QFETCH(int, bass);
    QFETCH(int, treble);
    TestEnvironment environment;
    TestWindow window;
    window.Start();
    SetSliders(window, bass, treble);
    ResponseCurve* curve = Curve(window);
    const QImage image = curve->grab().toImage();
    // The rows of the darkest ink in a column, inside the border.
    const auto inkRows = [&](double share) {
        const int x = qRound(share * image.width());
        QList<int> rows;
        for (int y = 1; y < image.height() - 1; ++y)
            if (qGray(image.pixel(x, y)) < 100)
                rows.append(y);
        return rows;
    };
    const double middle = (image.height() - 1) / 2.0;
    const auto checkSide = [&](double share, int amount) {
        const QList<int> rows = inkRows(share);
        QVERIFY2(!rows.isEmpty(), "no line drawn");
        for (const int row : rows)
            QVERIFY2(amount > 0 ? row < middle : row > middle,
                     qPrintable(QStringLiteral("ink at row %1 of %2").arg(row).arg(image.height())));
    };
    // 30 Hz and 5 kHz on the plot from 20 Hz to 20 kHz, which leaves about a sixth of the width
    // to the scale's label at the right.
    const double plotShare = 0.85;
    checkSide(plotShare * std::log(30.0 / 20) / std::log(1000.0), bass);
    checkSide(plotShare * std::log(5000.0 / 20) / std::log(1000.0), treble);
}

void ResponseCurveTest::curveTakesNoFocusAndCoversNoControl()
{
    TestEnvironment environment;
    TestWindow window;
    window.Start();
    ResponseCurve* curve = Curve(window);
    QVERIFY(curve->isVisible());
    QCOMPARE(curve->focusPolicy(), Qt::NoFocus);
    const QRect area(curve->mapTo(window.form.get(), QPoint()), curve->size());
    QVERIFY(window.form->rect().contains(area));
    for (QWidget* control : window.form->findChildren<QWidget*>()) {
        if (control == curve || !control->isVisible() || control->isAncestorOf(curve) || curve->isAncestorOf(control))
            continue;
        const QRect other(control->mapTo(window.form.get(), QPoint()), control->size());
        QVERIFY2(!area.intersects(other), qPrintable(control->objectName()));
    }
}

QTEST_MAIN(ResponseCurveTest)
#include "tst_response_curve.moc"
