// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CaptionProgressBar.h"

#include "app/AccessibleWindow.h"

#include <algorithm>
#include <cmath>

CaptionProgressBar::CaptionProgressBar(QWidget* parent) : QProgressBar(parent)
{
    setRange(0, 100);
    setValue(0);
    setTextVisible(true);
    setAlignment(Qt::AlignCenter);
}

void CaptionProgressBar::SetCaption(const QString& caption)
{
    caption_ = caption;
    update();
    AnnounceCaption(this);
    emit CaptionSet(caption);
}

void CaptionProgressBar::SetExactValue(double value)
{
    exactValue_ = value;
    // The bar's own value is floored and held within 0..100, so 99.7 shows 99 and 130 shows full,
    // while exactValue_ keeps the number as given.
    setValue(static_cast<int>(std::clamp(std::floor(value), 0.0, 100.0)));
    emit ExactValueSet(value);
}
