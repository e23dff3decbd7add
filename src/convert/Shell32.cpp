// SPDX-License-Identifier: GPL-3.0-or-later
#include "convert/Shell32.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace {
// One poll cycle: waits up to the poll interval, or less when the child ends first, while the
// window handles its events. True while the child still runs.
bool WaitOneCycle(ChildProcess& child)
{
    if (!child.IsRunning())
        return false;
    const QDeadlineTimer deadline(PollInterval, Qt::PreciseTimer);
    QEventLoop loop;
    QObject::connect(&child, &ChildProcess::Finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(PollInterval, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
    // While the application quits, every event loop returns at once; wait without one then.
    if (child.IsRunning() && !deadline.hasExpired())
        child.WaitForEnd(int(deadline.remainingTime()) + 1);
    return child.IsRunning();
}
}  // namespace

int RunAndWait(const ChildCommand& command, const WaitCounter& counter)
{
    ChildProcess process;
    if (const int failure = process.Start(command))
        return failure;
    int cycle = 0;
    bool running = true;
    while (running) {
        ++cycle;
        if (counter)
            counter(cycle);
        running = WaitOneCycle(process);
    }
    return process.Result();
}
