// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGINT, SIGTERM and SIGHUP into a signal of the event loop, and lets a write to a
// closed pipe fail instead of ending the program. The handler only writes the
// signal's number into a pipe; Interrupted() follows when the loop next handles events, which
// the batch lets it do while every child runs.
class InterruptSignal : public QObject {
    Q_OBJECT

public:
    InterruptSignal();
    ~InterruptSignal() override;
    InterruptSignal(const InterruptSignal&) = delete;
    InterruptSignal& operator=(const InterruptSignal&) = delete;

    // The number of the first signal caught; 0 while none was.
    int Caught() const { return caught_; }

signals:
    void Interrupted(int signalNumber);

private:
    void ReadPipe();

    QSocketNotifier* notifier_ = nullptr;
    int caught_ = 0;
};
