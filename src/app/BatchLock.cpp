// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/BatchLock.h"

#include <QAction>
#include <QWidget>

namespace {
// From the press of "Start Converting" until the batch has told its end.
bool LocksControls(BatchState state)
{
    // Every other state frees the controls.
    return state == BatchState::Planning || state == BatchState::Running || state == BatchState::Stopping;
}
}  // namespace

BatchLock::BatchLock(QList<QWidget*> controls, QList<QAction*> actions)
    : controls_(std::move(controls)), actions_(std::move(actions))
{
}

void BatchLock::Follow(BatchState state)
{
    // Only a change between locked and free acts. A repeated state therefore neither saves the
    // "not while converting" tips over the real ones nor restores them twice.
    if (LocksControls(state) == locked_)
        return;
    if (LocksControls(state))
        Lock();
    else
        Free();
}

// Saves each tip and description in the order of controls_ and actions_, after clearing earlier
// saves. Both lists are fixed at construction, so Free can restore by index.
void BatchLock::Lock()
{
    locked_ = true;
    toolTips_.clear();
    descriptions_.clear();
    actionTips_.clear();
    for (QWidget* control : std::as_const(controls_)) {
        toolTips_.append(control->toolTip());
        descriptions_.append(control->accessibleDescription());
        control->setEnabled(false);
        control->setToolTip(NotWhileConvertingReason);
        control->setAccessibleDescription(NotWhileConvertingReason);
    }
    for (QAction* action : std::as_const(actions_)) {
        actionTips_.append(action->toolTip());
        action->setEnabled(false);
        action->setToolTip(NotWhileConvertingReason);
    }
}

// Restores by index what Lock saved. Follow reaches it only after a Lock, since locked_ starts
// false.
void BatchLock::Free()
{
    locked_ = false;
    for (qsizetype i = 0; i < controls_.size(); ++i) {
        controls_.at(i)->setEnabled(true);
        controls_.at(i)->setToolTip(toolTips_.at(i));
        controls_.at(i)->setAccessibleDescription(descriptions_.at(i));
    }
    for (qsizetype i = 0; i < actions_.size(); ++i) {
        actions_.at(i)->setEnabled(true);
        actions_.at(i)->setToolTip(actionTips_.at(i));
    }
}
