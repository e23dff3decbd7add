// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSlider>

// A horizontal slider whose groove stays empty wherever the knob stands, so that a knob in
// the middle reads as "no change" rather than as half of something.
class UnfilledSlider : public QSlider {
    Q_OBJECT

public:
    explicit UnfilledSlider(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
