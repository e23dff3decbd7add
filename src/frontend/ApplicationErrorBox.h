// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "frontend/Dialogs.h"
#include "platform/NumberedProcedure.h"

#include <QString>

// Where a reported failure happened: one text per reporting procedure.
namespace ErrorLocation {
inline const QString PushButton1_Click = QStringLiteral("in Brevanto2021/08/31.Form1.PushButton1_Click ");
inline const QString PushButton2_Click = QStringLiteral("in Brevanto2021/08/31.Form1.PushButton2_Click ");
inline const QString PushButton3_Click = QStringLiteral("in Brevanto2021/08/31.Form1.PushButton3_Click ");
inline const QString Form_Load = QStringLiteral("in Brevanto2021/08/31.Form1.Form_Load ");
inline const QString PushButton7_Click = QStringLiteral("in Brevanto2021/08/31.Form1.PushButton7_Click ");
inline const QString PushButton4_Click = QStringLiteral("in Brevanto2021/08/31.Form1.PushButton4_Click ");
inline const QString PushButton5_Click = QStringLiteral("in Brevanto2021/08/31.Form1.PushButton5_Click ");
inline const QString GetSubDirectories2016 = QStringLiteral("in Ferrimond2021/08/31.AddFolder.GetSubDirectories2016 ");
}  // namespace ErrorLocation

// Shows the "Application Error" box for a failed line of the procedure at `location` and
// returns when the user has pressed OK.
void ReportApplicationError(Dialogs& dialogs, const StepFailure& failure, const QString& location);

// The report of the procedure at `location`: each failed line in the "Application Error" box.
StepFailureReport ApplicationErrorBoxes(Dialogs& dialogs, const QString& location);
