// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// Every modal question the program asks goes through this interface: the window gets the
// real dialogs, tests get scripted answers.
class Dialogs {
public:
    enum class Icon { None, Warning };

    virtual ~Dialogs() = default;

    // A message box with one OK button. A carriage return in `text` is a line break.
    virtual void ShowMessage(const QString& title, const QString& text, Icon icon) = 0;
    // A message box whose `details` scroll beneath its text, so that it fits the screen however
    // long they are. Without a scrolling area, one plain message of both, as a console keeps it.
    virtual void ShowReport(const QString& title, const QString& text, const QString& details, Icon icon)
    {
        Q_UNUSED(icon);
        ShowMessage(title, details.isEmpty() ? text : text + QStringLiteral("\n\n") + details, Icon::None);
    }
    // The same with a button for each of `actions` beside OK; the index of the one the user
    // pressed, or -1 for OK. Without such a box, the message alone.
    virtual int ShowReportWithActions(const QString& title, const QString& text, const QString& details, Icon icon,
                                      const QStringList& actions)
    {
        Q_UNUSED(actions);
        ShowReport(title, text, details, icon);
        return -1;
    }
    // A question with Yes and No buttons; true for Yes.
    virtual bool AskYesNo(const QString& title, const QString& text) = 0;
    // A question whose `details` scroll beneath its text, as a report's do. Without a scrolling
    // area, one plain question of both.
    virtual bool AskYesNoWithDetails(const QString& title, const QString& text, const QString& details)
    {
        return AskYesNo(title, details.isEmpty() ? text : text + QStringLiteral("\n\n") + details);
    }
    // A one-line input box preset with `preset`; the empty text when cancelled.
    virtual QString InputBox(const QString& title, const QString& prompt, const QString& preset) = 0;
    // The multi-select open dialog, starting at `start` when it is a folder; the chosen paths in
    // the dialog's order, none when cancelled.
    virtual QStringList OpenFiles(const QString& title, const QString& filter, const QString& start) = 0;
    // The folder browser, starting at `start` when it is a folder; the empty text when cancelled.
    virtual QString BrowseForFolder(const QString& title, const QString& start) = 0;
};
