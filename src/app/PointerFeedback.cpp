// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/PointerFeedback.h"

#include <QMouseEvent>
#include <QWidget>

PointerFeedback::PointerFeedback(QWidget& window, std::function<bool()> busy)
    : QObject(&window), window_(window), busy_(std::move(busy))
{
}

void PointerFeedback::ShowHandOver(QWidget* widget)
{
    Watch(widget, true);
}

void PointerFeedback::ShowArrowOver(QWidget* widget)
{
    Watch(widget, false);
}

void PointerFeedback::Watch(QWidget* widget, bool hand)
{
    showsHand_.insert(widget, hand);
    widget->setMouseTracking(true);
    widget->installEventFilter(this);
}

bool PointerFeedback::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::MouseMove || busy_())
        return false;
    // A move that a child passed on to its parent belongs to the child, which has its own
    // pointer or none.
    const QPointF position = static_cast<QMouseEvent*>(event)->globalPosition();
    QWidget* under = window_.childAt(window_.mapFromGlobal(position).toPoint());
    if ((under ? under : &window_) != watched)
        return false;
    // A greyed-out button cannot be pressed, so it does not invite a click.
    if (showsHand_.value(watched) && hand_ && static_cast<QWidget*>(watched)->isEnabled())
        window_.setCursor(*hand_);
    else
        window_.setCursor(Qt::ArrowCursor);
    return false;
}
