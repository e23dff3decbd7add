// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/FocusRing.h"

#include "app/AccessibleWindow.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QPainter>

namespace {
// The ring stands this far outside the control, with a pixel of room between.
constexpr int Margin = FocusRing::Width + 1;
}  // namespace

FocusRing::FocusRing(QWidget& window) : QWidget(&window), window_(window)
{
    setObjectName(QStringLiteral("FocusRing"));
    // The ring ignores the mouse, never takes the focus and is hidden from assistive technology.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    KeepOutOfAccessibility(this);
    hide();
    // Only controls present now that can take the focus are watched; controls added later get no
    // ring.
    for (QWidget* control : window.findChildren<QWidget*>())
        if (control != this && control->focusPolicy() != Qt::NoFocus)
            control->installEventFilter(this);
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Mouse focus turns the ring off until the next keyboard move. Window activation and
        // popups keep the current mode, so returning to the window changes nothing.
        if (reason == Qt::MouseFocusReason)
            byKeyboard_ = false;
        else if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            byKeyboard_ = true;
        Surround(static_cast<QWidget*>(watched));
    } else if (event->type() == QEvent::FocusOut) {
        hide();
    }
    // Returning false lets each control handle its focus events as usual.
    return false;
}

void FocusRing::Surround(QWidget* control)
{
    // The text field of the bit-rate box is part of the box.
    if (auto* box = qobject_cast<QComboBox*>(control->parentWidget()))
        control = box;
    // The control's rectangle is mapped into window coordinates and grown by Margin (3) on each
    // side: a 100×30 control at (10,10) gives a 106×36 ring at (7,7).
    const QRect area = QRect(control->mapTo(&window_, QPoint(0, 0)), control->size())
                           .adjusted(-Margin, -Margin, Margin, Margin);
    // The off-window focus holder has no ring to show.
    if (!byKeyboard_ || !control->isVisible() || !window_.rect().intersects(area)) {
        hide();
        return;
    }
    setGeometry(area);
    raise();
    show();
    update();
}

void FocusRing::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Clipping to the region between the outer rectangle and one inset by Width fills only a frame
    // 2 pixels wide.
    const QRegion ring = QRegion(rect()) - QRegion(rect().adjusted(Width, Width, -Width, -Width));
    painter.setClipRegion(ring);
    painter.fillRect(rect(), palette().color(QPalette::Active, QPalette::Highlight));
}
