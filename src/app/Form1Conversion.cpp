// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Form1.h"

#include <QCloseEvent>
#include <QPushButton>

namespace {
// A batch that takes longer is announced on the desktop when it ends out of the user's sight.
constexpr qint64 LongBatchMs = 10000;
}  // namespace

void Form1::ConnectConversionHandlers()
{
    connect(startButton_, &QPushButton::clicked, this, &Form1::PushButton2_Click);
}

void Form1::PushButton2_Click()
{
    if (IsConverting())
        return;
    batchClock_.start();
    conversion_.Run();
    notifier_.HideProgress();
}

void Form1::BatchEnded(const QString& summary)
{
    notifier_.HideProgress();
    if (batchClock_.isValid() && batchClock_.elapsed() > LongBatchMs && !isActiveWindow())
        notifier_.Notify(summary);
}

void Form1::closeEvent(QCloseEvent* event)
{
    closed_ = true;
    conversion_.Stop();
    QWidget::closeEvent(event);
}
