// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "frontend/Dialogs.h"

#include <QList>
#include <QStringList>

// Answers every modal question from a script and records what was shown. A question without
// a scripted answer is answered as a cancel (No, empty text, no files, no folder).
class ScriptedDialogs : public Dialogs {
public:
    enum class Kind { Message, Question, Input, OpenFiles, BrowseForFolder };

    struct Shown {
        Kind kind;
        QString title;
        QString text;   // message or prompt
        Icon icon = Icon::None;
        QString extra;  // the input box's preset, the open dialog's filter, the browser's start
        QString details;  // a message's or a question's scrolling details
        QString start;    // the open dialog's starting folder
        QStringList actions;  // the buttons a message offers beside OK
    };

    QList<Shown> shown;
    QList<bool> yesNoAnswers;
    QStringList inputAnswers;
    QList<QStringList> openFilesAnswers;
    QStringList folderAnswers;
    // The caption of the button the user presses in a message that offers actions; an empty
    // text, or none left, is OK.
    QStringList actionAnswers;

    void ShowMessage(const QString& title, const QString& text, Icon icon) override;
    void ShowReport(const QString& title, const QString& text, const QString& details, Icon icon) override;
    // Recorded as a message with its actions.
    int ShowReportWithActions(const QString& title, const QString& text, const QString& details, Icon icon,
                              const QStringList& actions) override;
    bool AskYesNo(const QString& title, const QString& text) override;
    bool AskYesNoWithDetails(const QString& title, const QString& text, const QString& details) override;
    QString InputBox(const QString& title, const QString& prompt, const QString& preset) override;
    QStringList OpenFiles(const QString& title, const QString& filter, const QString& start) override;
    QString BrowseForFolder(const QString& title, const QString& start) override;

    // The texts of the message boxes shown so far, in order; a message's details follow its
    // text after an empty line.
    QStringList MessageTexts() const;
};
