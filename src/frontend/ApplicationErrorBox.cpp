// SPDX-License-Identifier: GPL-3.0-or-later
#include "frontend/ApplicationErrorBox.h"

namespace {
const QString Title = QStringLiteral("Application Error");
const QString SupportAddress = QStringLiteral("support@brevanto.com");
}  // namespace

void ReportApplicationError(Dialogs& dialogs, const StepFailure& failure, const QString& location)
{
    const QString text = failure.description + QStringLiteral("\r\n") + location + QStringLiteral("at line ")
                         + QString::number(failure.line) + QStringLiteral("\r\r")
                         + QStringLiteral("Please email screenshot of this message to ") + SupportAddress;
    dialogs.ShowMessage(Title, text, Dialogs::Icon::Warning);
}

StepFailureReport ApplicationErrorBoxes(Dialogs& dialogs, const QString& location)
{
    // The dialogs are captured by reference and must outlive the returned report; the location is
    // captured as a copy.
    return [&dialogs, location](const StepFailure& failure) { ReportApplicationError(dialogs, failure, location); };
}
