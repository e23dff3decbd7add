// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/UnfilledSlider.h"

#include <QStyleOptionSlider>
#include <QStylePainter>

UnfilledSlider::UnfilledSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent)
{
}

void UnfilledSlider::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionSlider option;
    initStyleOption(&option);
    // Styles fill the groove from its start up to the knob: the groove and the ticks are drawn
    // as for a knob at the start, where nothing is filled, and the knob where it stands.
    QStyleOptionSlider groove = option;
    groove.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderTickmarks;
    groove.activeSubControls = QStyle::SC_None;
    groove.sliderPosition = groove.upsideDown ? maximum() : minimum();
    groove.sliderValue = groove.sliderPosition;
    painter.drawComplexControl(QStyle::CC_Slider, groove);
    option.subControls = QStyle::SC_SliderHandle;
    painter.drawComplexControl(QStyle::CC_Slider, option);
}
