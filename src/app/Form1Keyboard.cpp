// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/FocusRing.h"
#include "app/Form1.h"
#include "filelist/FileListView.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QShortcut>

#include <functional>

namespace {
// Hands the events of the objects it watches to `handle`; true from it swallows the event.
class EventHook : public QObject {
public:
    EventHook(QObject* parent, std::function<bool(QObject*, QEvent*)> handle)
        : QObject(parent), handle_(std::move(handle))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override { return handle_(watched, event); }

private:
    std::function<bool(QObject*, QEvent*)> handle_;
};

bool IsEnter(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && modifiers == Qt::NoModifier;
}

// A focus change that moves the focus within the window, not one of the window's activation.
bool MovesFocus(const QEvent* event)
{
    if (event->type() != QEvent::FocusOut)
        return false;
    const Qt::FocusReason reason = static_cast<const QFocusEvent*>(event)->reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}
}  // namespace

void Form1::SetUpKeyboard()
{
    // The off-window button holds the focus only until the user first moves it.
    command1_->installEventFilter(new EventHook(this, [this](QObject*, QEvent* event) {
        if (MovesFocus(event))
            command1_->setFocusPolicy(Qt::NoFocus);
        return false;
    }));

    // Enter presses the button that has the focus, as Space does.
    auto* enterPresses = new EventHook(this, [](QObject* watched, QEvent* event) {
        if (!IsEnter(event))
            return false;
        static_cast<QPushButton*>(watched)->click();
        return true;
    });
    for (QPushButton* button : findChildren<QPushButton*>())
        if (button != command1_)
            button->installEventFilter(enterPresses);

    // The list has no label of its own to carry a marked letter.
    auto* toList = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_M), this);
    connect(toList, &QShortcut::activated, this, [this] { fileList_->setFocus(Qt::ShortcutFocusReason); });

    auto* stop = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(stop, &QShortcut::activated, this, &Form1::AskToStopConverting);

    focusRing_ = new FocusRing(*this);
}
