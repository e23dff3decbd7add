// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Dialogs.h"
#include "platform/ApplicationError.h"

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
inline const QString GetBitrateOfMP3 = QStringLiteral("in Brevanto2021/08/31.GetBitrate.GetBitrateOfMP3 ");
inline const QString GetBitrateCombo = QStringLiteral("in Brevanto2021/08/31.GetBitrate.GetBitrateCombo ");
}  // namespace ErrorLocation

// Shows the "Application Error" box and returns when the user has pressed OK.
void ReportApplicationError(Dialogs& dialogs, const QString& description, const QString& location, int line);

// A reporting procedure: its statements run as numbered lines (100, 102, 104, ... in the
// order they stand). A line that throws is reported with its number, and the procedure goes
// on with its next line.
class NumberedProcedure {
public:
    NumberedProcedure(Dialogs& dialogs, QString location) : dialogs_(dialogs), location_(std::move(location)) {}

    // Runs one numbered line; true when it completed, false when it failed and was reported.
    template <typename Statement>
    bool Line(int number, Statement&& statement)
    {
        try {
            statement();
            return true;
        } catch (const ApplicationError& error) {
            Report(error.Description(), number);
        } catch (const std::exception& error) {
            Report(QString::fromLocal8Bit(error.what()), number);
        }
        return false;
    }

private:
    void Report(const QString& description, int line) { ReportApplicationError(dialogs_, description, location_, line); }

    Dialogs& dialogs_;
    QString location_;
};
