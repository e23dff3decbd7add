// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "frontend/Dialogs.h"

class QWidget;

// The real modal dialogs. They outlive the main window, which uses them by reference; each
// dialog opens over the window set as their owner, in that window's font.
class QtDialogs : public Dialogs {
public:
    // The window the dialogs open over; it does not own them.
    void SetOwner(QWidget* owner) { owner_ = owner; }

    void ShowMessage(const QString& title, const QString& text, Icon icon) override;
    void ShowReport(const QString& title, const QString& text, const QString& details, Icon icon) override;
    int ShowReportWithActions(const QString& title, const QString& text, const QString& details, Icon icon,
                              const QStringList& actions) override;
    bool AskYesNo(const QString& title, const QString& text) override;
    bool AskYesNoWithDetails(const QString& title, const QString& text, const QString& details) override;
    QString InputBox(const QString& title, const QString& prompt, const QString& preset) override;
    QStringList OpenFiles(const QString& title, const QString& filter, const QString& start) override;
    QString BrowseForFolder(const QString& title, const QString& start) override;

private:
    void TakeOwnerFont(QWidget& box) const;

    QWidget* owner_ = nullptr;
};
