// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/ApplicationError.h"

#include <QMetaType>
#include <QString>

#include <functional>

// A numbered line of a procedure that failed, and why.
struct StepFailure {
    QString description;
    int line = 0;
};
Q_DECLARE_METATYPE(StepFailure)

// Where a procedure's failed lines go; the front end that runs it shows them.
using StepFailureReport = std::function<void(const StepFailure& failure)>;

// A reporting procedure: its statements run as numbered lines (100, 102, 104, ... in the
// order they stand). A line that throws is reported with its number, and the procedure goes
// on with its next line.
class NumberedProcedure {
public:
    explicit NumberedProcedure(StepFailureReport report) : report_(std::move(report)) {}

    // Runs one numbered line; true when it completed, false when it failed and was reported.
    template <typename Statement>
    bool Line(int number, Statement&& statement)
    {
        try {
            statement();
            return true;
        } catch (const ApplicationError& error) {
            Report({error.Description(), number});
        } catch (const std::exception& error) {
            Report({QString::fromLocal8Bit(error.what()), number});
        }
        return false;
    }

    // Runs one numbered line that rethrows what a worker thread threw, when it threw.
    bool Rethrow(int number, const std::exception_ptr& error)
    {
        return Line(number, [&] {
            if (error)
                std::rethrow_exception(error);
        });
    }

private:
    void Report(const StepFailure& failure)
    {
        if (report_)
            report_(failure);
    }

    StepFailureReport report_;
};
