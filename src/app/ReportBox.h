// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QMessageBox>

// A message box for a report of any length: its icon and its first line, the details in a
// scrolling area beneath, and OK (or Yes and No). However long the details, the box stays within the screen's
// available height, so OK is always in view.
class ReportBox : public QDialog {
    Q_OBJECT

public:
    // What exec() gives when the first of the `actions` was pressed; the next one gives one more.
    static constexpr int FirstAction = 2;

    // OK alone, or Yes and No for a question (Yes accepts).
    enum class Answers { Ok, YesNo };

    // A button for each of `actions` stands beside OK.
    ReportBox(const QString& title, const QString& text, const QString& details, QMessageBox::Icon icon,
              QWidget* owner, const QStringList& actions = {}, Answers answers = Answers::Ok);
};
