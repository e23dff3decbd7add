// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCursor>
#include <QHash>
#include <QObject>
#include <functional>
#include <optional>

class QWidget;

// The window's pointer follows the mouse: the hand over the enabled push buttons, the arrow
// over the window's background, its frames, the folder box and the file list. The window's own
// cursor is the pointer setting; the hourglass of a long operation is never replaced.
class PointerFeedback : public QObject {
public:
    // `busy` answers whether the hourglass shows, which the pointer then leaves alone.
    PointerFeedback(QWidget& window, std::function<bool()> busy);

    // The hand image; without one the pointer over the buttons stays the arrow.
    void SetHand(const QCursor& hand) { hand_ = hand; }
    void ShowHandOver(QWidget* widget);
    void ShowArrowOver(QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Watch(QWidget* widget, bool hand);

    QWidget& window_;
    std::function<bool()> busy_;
    std::optional<QCursor> hand_;
    QHash<const QObject*, bool> showsHand_;
};
