// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "batch/BatchJob.h"

#include <QList>
#include <QString>

class QAction;
class QWidget;

// The reason a locked control gives, as its tool tip and to assistive technology.
inline const QString NotWhileConvertingReason = QStringLiteral("not while converting");

// The controls that cannot act while a batch runs: greyed out from the start of a batch until
// it has finished, each saying why, so that the choices the batch uses are the ones shown.
class BatchLock {
public:
    BatchLock(QList<QWidget*> controls, QList<QAction*> actions);

    // Locks or frees the controls as the batch's state allows.
    void Follow(BatchState state);

private:
    void Lock();
    void Free();

    QList<QWidget*> controls_;
    QList<QAction*> actions_;
    // What the controls said of themselves before they were locked.
    QStringList toolTips_;
    QStringList descriptions_;
    QStringList actionTips_;
    bool locked_ = false;
};
