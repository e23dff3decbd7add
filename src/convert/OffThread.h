// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFuture>
#include <QObject>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <memory>

// Runs `work` on a worker thread, then `done` on the thread of `context` with what `work` threw
// (null when it ended well), unless `context` has gone by then. Returns the work's own future,
// which an owner of what `work` touches waits for before it lets go of that.
template <typename Work, typename Done>
QFuture<void> RunOffThread(QObject* context, Work work, Done done)
{
    auto error = std::make_shared<std::exception_ptr>();
    QFuture<void> future = QtConcurrent::run([work = std::move(work), error]() mutable {
        try {
            work();
        } catch (...) {
            *error = std::current_exception();
        }
    });
    future.then(context, [done = std::move(done), error]() mutable { done(*error); });
    return future;
}
