#pragma once

#include <QCursor>
#include <QHash>
#include <QObject>
#include <optional>

class Form1;
class QWidget;

// The window's pointer follows the mouse: the hand over the enabled push buttons, the arrow
// over the window's background, its frames, the folder box and the file list. The window's own
// cursor is the pointer setting; the hourglass of a long operation is never replaced.
class PointerFeedback : public QObject {
public:
    explicit PointerFeedback(Form1& window);

    // The hand image; without one the pointer over the buttons stays the arrow.
    void SetHand(const QCursor& hand) { hand_ = hand; }
    void ShowHandOver(QWidget* widget);
    void ShowArrowOver(QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Watch(QWidget* widget, bool hand);

    Form1& window_;
    std::optional<QCursor> hand_;
    QHash<const QObject*, bool> showsHand_;
};
