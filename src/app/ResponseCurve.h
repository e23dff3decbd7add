// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class QSlider;

// The readout of the change at 100 Hz and at 10 kHz that bass `bass` and treble `treble` make,
// for example "100 Hz: +3.0 dB, 10 kHz: -1.2 dB".
QString ResponseReadout(int bass, int treble);

// A small plot of what the bass and treble sliders do to the sound: the change in dB from
// 20 Hz to 20 kHz on a scale of octaves, with marks at 100 Hz, 1 kHz and 10 kHz and the 0 dB
// line, redrawn as the sliders move. Its tooltip and description are the readout. It takes no
// focus.
class ResponseCurve : public QWidget {
    Q_OBJECT

public:
    ResponseCurve(const QSlider* bass, const QSlider* treble, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Refresh();

    const QSlider* bass_;
    const QSlider* treble_;
};
