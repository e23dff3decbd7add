// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ResponseCurve.h"

#include "tools/ToneResponse.h"

#include <QPainter>
#include <QPainterPath>
#include <QSlider>

#include <algorithm>
#include <cmath>

namespace {
// The plot runs from 20 Hz to 20 kHz on a logarithmic axis.
constexpr double LowestFrequency = 20;
constexpr double HighestFrequency = 20000;
// The two frequencies that the readout reports.
constexpr double ReadoutBass = 100;
constexpr double ReadoutTreble = 10000;
// The plot's half height in dB: the smallest of these that holds the whole curve, so that a
// small change still shows its shape.
constexpr int Scales[] = {6, 12, 24, 48};
// A dotted line is drawn at `frequency` with `label` beside it.
struct Mark {
    double frequency;
    const char* label;
};
constexpr Mark Marks[] = {{100, "100"}, {1000, "1k"}, {10000, "10k"}};

// One decimal with a plus sign for rises: 2.96 rounds to 30 / 10 = 3.0 and reads "+3.0 dB".
QString Decibels(double value)
{
    // Rounded first, so that a change too small to show reads 0.0 rather than -0.0.
    const double shown = std::round(value * 10) / 10;
    const QString sign = shown > 0 ? QStringLiteral("+") : QString();
    return sign + QString::number(shown, 'f', 1) + QStringLiteral(" dB");
}

// Maps a share of the axis (0 to 1) to a frequency logarithmically: 0 gives 20 Hz, 0.5 gives about
// 632 Hz, and 1 gives 20 kHz.
double FrequencyAt(double share)
{
    return LowestFrequency * std::pow(HighestFrequency / LowestFrequency, share);
}

// The inverse of FrequencyAt: 1000 Hz gives log(50) / log(1000), about 0.566 of the width.
double ShareOf(double frequency)
{
    return std::log(frequency / LowestFrequency) / std::log(HighestFrequency / LowestFrequency);
}
}  // namespace

QString ResponseReadout(int bass, int treble)
{
    return QStringLiteral("100 Hz: ") + Decibels(ToneResponse(bass, treble, ReadoutBass)) +
           QStringLiteral(", 10 kHz: ") + Decibels(ToneResponse(bass, treble, ReadoutTreble));
}

// The slider pointers are kept and read on every paint, so the sliders must outlive this widget;
// Refresh runs once here, so the tooltip exists before any slider moves.
ResponseCurve::ResponseCurve(const QSlider* bass, const QSlider* treble, QWidget* parent)
    : QWidget(parent), bass_(bass), treble_(treble)
{
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QStringLiteral("Bass and treble response"));
    QFont small = font();
    small.setPointSize(7);
    small.setBold(false);
    setFont(small);
    connect(bass_, &QSlider::valueChanged, this, &ResponseCurve::Refresh);
    connect(treble_, &QSlider::valueChanged, this, &ResponseCurve::Refresh);
    Refresh();
}

// Sets the readout as tooltip and accessible description, then schedules a repaint that recomputes
// the curve.
void ResponseCurve::Refresh()
{
    const QString readout = ResponseReadout(bass_->value(), treble_->value());
    setToolTip(readout);
    setAccessibleDescription(readout);
    update();
}

void ResponseCurve::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = palette().color(QPalette::Text);
    QColor faint = ink;
    faint.setAlphaF(0.35);

    // The half-pixel inset puts the one-pixel antialiased frame on pixel centres, so it draws
    // sharp.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.fillRect(rect(), palette().color(QPalette::Base));
    painter.setPen(faint);
    painter.drawRect(frame);

    const QFontMetrics metrics = fontMetrics();
    const auto rangeLabel = [](int halfRange) { return QStringLiteral("±%1 dB").arg(halfRange); };
    // Room is kept on the right for the widest range label ("±48 dB") plus 6 pixels, so the label
    // column never changes width as the scale changes.
    const QRectF plot =
        frame.adjusted(0, 1, -(metrics.horizontalAdvance(rangeLabel(Scales[std::size(Scales) - 1])) + 6), -1);
    // One sample per pixel column, taken at the column's centre frequency.
    const int columns = int(plot.width());
    QList<double> levels(columns);
    for (int x = 0; x < columns; ++x)
        levels[x] = ToneResponse(bass_->value(), treble_->value(), FrequencyAt((x + 0.5) / columns));
    const double largest = std::abs(std::ranges::max(levels, {}, [](double level) { return std::abs(level); }));
    // Picks the smallest scale that holds the largest level: at 7.5 dB, 6 < 7.5 moves the scale to
    // 12, and 12 then stays. Anything above 48 keeps 48 and is cut off by the clip below.
    int halfRange = Scales[0];
    for (const int scale : Scales)
        if (halfRange < largest)
            halfRange = scale;
    // 0 dB sits at the plot's vertical centre, and ±halfRange at its top and bottom edges.
    const auto levelY = [&](double level) { return plot.center().y() - level / halfRange * plot.height() / 2; };
    const auto frequencyX = [&](double frequency) { return plot.left() + ShareOf(frequency) * plot.width(); };

    for (const Mark& mark : Marks) {
        const double x = frequencyX(mark.frequency);
        painter.setPen(QPen(faint, 1, Qt::DotLine));
        painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
        painter.setPen(ink);
        painter.drawText(QPointF(x + 2, plot.bottom() - metrics.descent()), QString::fromLatin1(mark.label));
    }
    painter.setPen(QPen(faint, 1));
    painter.drawLine(QPointF(plot.left(), levelY(0)), QPointF(plot.right(), levelY(0)));
    // A line parts the plot from the column that holds the range label.
    painter.drawLine(QPointF(plot.right(), frame.top()), QPointF(plot.right(), frame.bottom()));
    painter.setPen(ink);
    painter.drawText(QRectF(plot.right(), frame.top(), frame.right() - plot.right(), frame.height()),
                     Qt::AlignCenter, rangeLabel(halfRange));

    QPainterPath curve;
    for (int x = 0; x < columns; ++x) {
        const QPointF point(plot.left() + (x + 0.5) / columns * plot.width(), levelY(levels[x]));
        if (x == 0)
            curve.moveTo(point);
        else
            curve.lineTo(point);
    }
    // Clipping to the plot keeps a curve that runs off the scale out of the frame and the label
    // column.
    painter.setClipRect(plot);
    painter.setPen(QPen(ink, 1.5));
    painter.drawPath(curve);
}
