// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ErrorReport.h"

namespace {
const QString Title = QStringLiteral("Application Error");
const QString SupportAddress = QStringLiteral("support@brevanto.com");
}  // namespace

void ReportApplicationError(Dialogs& dialogs, const QString& description, const QString& location, int line)
{
    const QString text = description + QStringLiteral("\r\n") + location + QStringLiteral("at line ")
                         + QString::number(line) + QStringLiteral("\r\r")
                         + QStringLiteral("Please email screenshot of this message to ") + SupportAddress;
    dialogs.ShowMessage(Title, text, Dialogs::Icon::Warning);
}
