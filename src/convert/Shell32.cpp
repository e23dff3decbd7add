// SPDX-License-Identifier: GPL-3.0-or-later
#include "convert/Shell32.h"

#include "platform/ApplicationError.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <cmath>

namespace {
constexpr int CyclesPerStep = 150;
const QString WaitPrefix = QStringLiteral("Please wait.. ");
const QString DefaultCaption = QStringLiteral("Progress Bar");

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

double RoundHalfToEven(double value)
{
    return std::nearbyint(value);
}
}  // namespace

int RunAndWait(const ChildCommand& command, BatchProgress& mainBar)
{
    ChildProcess process;
    if (const int failure = process.Start(command))
        return failure;
    int counter = 0;
    bool running = true;
    while (running) {
        ++counter;
        mainBar.SetProgressCaption(WaitPrefix + QString::number(counter));
        running = WaitOneCycle(process);
    }
    mainBar.SetProgressCaption(DefaultCaption);
    return process.Result();
}

int RunAndWaitWithProgress(const ChildCommand& command, BatchProgress* bar, const QString& label, int startValue,
                           int fileCount, QByteArray* errorOutput)
{
    ChildProcess process;
    if (const int failure = process.Start(command))
        return failure;
    int counter = 0;
    bool running = true;
    while (running) {
        running = WaitOneCycle(process);
        if (!bar || ++counter < CaptionCycle)
            continue;
        bar->SetProgressCaption(WaitCaption(label, counter));
        QCoreApplication::processEvents();
        if ((counter - CaptionCycle) % CyclesPerStep == 0) {
            bar->SetProgressValue(ProgressValueAtCycle(counter, startValue, fileCount));
            QCoreApplication::processEvents();
        }
    }
    if (bar)
        bar->SetProgressCaption(label.isEmpty() ? DefaultCaption : label);
    if (errorOutput)
        *errorOutput = process.ErrorOutput();
    return process.Result();
}

QString WaitCaption(const QString& label, int counter)
{
    return label + (label.isEmpty() ? QString() : QStringLiteral(", ")) + WaitPrefix
           + QString::number(counter - CaptionCycle);
}

double ProgressValueAtCycle(int counter, int startValue, int fileCount)
{
    if (fileCount == 0)
        throw ApplicationError(QStringLiteral("Division by zero"));
    const double share = 100.0 / fileCount;
    const double step = RoundHalfToEven(share / 10);
    const double cap = RoundHalfToEven(startValue + share - step);
    const double value = startValue + step * (counter - CaptionCycle) / CyclesPerStep;
    return value < cap ? value : cap;
}
