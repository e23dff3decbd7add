// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ScreenFit.h"

#include <QMargins>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace {
// The list keeps its header and this many rows however short the screen.
constexpr int ShortestListRows = 3;
// What a window manager's border is thought to take on each side before it has framed the window.
constexpr int BorderGuess = 4;

// The window's frame: as the window manager drew it once shown, else a title bar and a border.
QMargins FrameMargins(const QWidget& window)
{
    const QRect frame = window.frameGeometry();
    const QRect inner = window.geometry();
    if (window.isVisible() && frame != inner)
        return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                frame.bottom() - inner.bottom()};
    const int titleBar = window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window);
    return {BorderGuess, titleBar + BorderGuess, BorderGuess, BorderGuess};
}

int ShortestListHeight(const QWidget& list)
{
    return (ShortestListRows + 1) * (list.fontMetrics().lineSpacing() + 6);
}

QList<QWidget*> ChildWidgets(QWidget& parent)
{
    return parent.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
}

// The widgets the focus moves through, in order; moving widgets to another parent loses it.
QList<QWidget*> FocusChain(QWidget& window)
{
    QList<QWidget*> chain;
    for (QWidget* widget = window.nextInFocusChain(); widget && widget != &window; widget = widget->nextInFocusChain())
        chain.append(widget);
    return chain;
}

void ShiftUp(const QList<QWidget*>& widgets, int by)
{
    for (QWidget* widget : widgets)
        widget->move(widget->x(), widget->y() - by);
}

// Moves every shown child but the pinned ones onto a page that scrolls in the top `height`
// pixels. What shows only now and then (a ring around the focus) stays over it all.
void ScrollAllBut(QWidget& window, const QList<QWidget*>& pinned, int height)
{
    const QList<QWidget*> chain = FocusChain(window);
    QWidget* const focus = window.focusWidget();
    auto* area = new QScrollArea(&window);
    area->setObjectName(QStringLiteral("ScrollArea"));
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* page = new QWidget;
    page->setAutoFillBackground(true);
    int pageHeight = 0;
    for (QWidget* child : ChildWidgets(window)) {
        if (child == area || pinned.contains(child) || child->isHidden())
            continue;
        const QRect geometry = child->geometry();
        child->setParent(page);
        child->setGeometry(geometry);
        child->show();
        pageHeight = std::max(pageHeight, geometry.bottom() + 1);
    }
    page->resize(window.width(), pageHeight);
    area->setWidget(page);
    const int scrollBar = area->verticalScrollBar()->sizeHint().width();
    area->setGeometry(0, 0, window.width() + scrollBar, height);
    window.setFixedWidth(window.width() + scrollBar);
    for (qsizetype i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain.at(i - 1), chain.at(i));
    if (focus)
        focus->setFocus();
}
}  // namespace

void FitOnScreen(QWidget& window, QWidget& list, const QList<QWidget*>& pinned)
{
    const QRect free = window.screen()->availableGeometry();
    const QMargins frame = FrameMargins(window);
    const int room = free.height() - frame.top() - frame.bottom();
    int tooTall = window.height() - room;
    if (tooTall > 0) {
        const int listCut = std::clamp(tooTall, 0, list.height() - ShortestListHeight(list));
        QList<QWidget*> below;
        for (QWidget* child : ChildWidgets(window))
            if (child != &list && child->y() >= list.geometry().bottom())
                below.append(child);
        ShiftUp(below, listCut);
        list.resize(list.width(), list.height() - listCut);
        tooTall -= listCut;
        if (tooTall > 0) {
            int pinnedTop = window.height();
            for (QWidget* widget : pinned)
                pinnedTop = std::min(pinnedTop, widget->y());
            ScrollAllBut(window, pinned, pinnedTop - tooTall);
            ShiftUp(pinned, tooTall);
        }
        window.setFixedHeight(room);
    }
    const int outerWidth = window.width() + frame.left() + frame.right();
    const int outerHeight = window.height() + frame.top() + frame.bottom();
    const int left = free.left() + std::max(0, (free.width() - outerWidth) / 2);
    const int top = free.top() + std::max(0, (free.height() - outerHeight) / 2);
    // A window's position is that of its frame.
    window.move(left, top);
}
