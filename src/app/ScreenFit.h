// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>

class QWidget;

// Places a window of a fixed layout whole on its screen's free area, centred. Where the screen
// is too short for the layout (a scaled screen), the `list` gives up height first, down to a
// few rows; what still does not fit scrolls, all but the `pinned` controls at the bottom,
// which stay in view. At full height the layout is left exactly as it is.
void FitOnScreen(QWidget& window, QWidget& list, const QList<QWidget*>& pinned);
