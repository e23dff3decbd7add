// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFuture>
#include <QMetaObject>
#include <QObject>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <memory>

// Runs `work` on a worker thread, then `done` on the thread of `context` (the thread that calls
// this) with what `work` threw (null when it ended well), once the work's future has finished,
// unless `context` has gone by then. Returns the work's own future, which the owner of `context`
// and of what `work` touches waits for before it lets go of them. `done` is posted from the
// worker itself rather than through a continuation of the future: Qt 6.4 may run such a
// continuation twice when the work ends while the continuation is being attached.
template <typename Work, typename Done>
QFuture<void> RunOffThread(QObject* context, Work work, Done done)
{
    auto future = std::make_shared<QFuture<void>>();
    *future = QtConcurrent::run([context, future, work = std::move(work), done = std::move(done)]() mutable {
        std::exception_ptr error;
        try {
            work();
        } catch (...) {
            error = std::current_exception();
        }
        // The context is still there: its owner waits for this future before it goes. The
        // future is set by the time the context's thread gets to this.
        QMetaObject::invokeMethod(
            context,
            [future, done = std::move(done), error]() mutable {
                future->waitForFinished();
                done(error);
            },
            Qt::QueuedConnection);
    });
    return *future;
}
