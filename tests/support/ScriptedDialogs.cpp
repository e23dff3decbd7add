// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScriptedDialogs.h"

void ScriptedDialogs::ShowMessage(const QString& title, const QString& text, Icon icon)
{
    // A plain message fills no preset, details, start or actions.
    shown.append({Kind::Message, title, text, icon, {}, {}, {}, {}});
}

void ScriptedDialogs::ShowReport(const QString& title, const QString& text, const QString& details, Icon icon)
{
    shown.append({Kind::Message, title, text, icon, {}, details, {}, {}});
}

int ScriptedDialogs::ShowReportWithActions(const QString& title, const QString& text, const QString& details,
                                           Icon icon, const QStringList& actions)
{
    shown.append({Kind::Message, title, text, icon, {}, details, {}, actions});
    // Each call uses up one scripted answer. indexOf gives -1 for an empty caption or one not on
    // offer, as for an empty script, so -1 stands for OK. For example, actions {"Retry", "Skip"}
    // with the answer "Skip" return 1.
    return actionAnswers.isEmpty() ? -1 : int(actions.indexOf(actionAnswers.takeFirst()));
}

bool ScriptedDialogs::AskYesNo(const QString& title, const QString& text)
{
    return AskYesNoWithDetails(title, text, {});
}

bool ScriptedDialogs::AskYesNoWithDetails(const QString& title, const QString& text, const QString& details)
{
    shown.append({Kind::Question, title, text, Icon::None, {}, details, {}, {}});
    // With no answers left the question is answered No.
    return !yesNoAnswers.isEmpty() && yesNoAnswers.takeFirst();
}

QString ScriptedDialogs::InputBox(const QString& title, const QString& prompt, const QString& preset)
{
    shown.append({Kind::Input, title, prompt, Icon::None, preset, {}, {}, {}});
    return inputAnswers.isEmpty() ? QString() : inputAnswers.takeFirst();
}

QStringList ScriptedDialogs::OpenFiles(const QString& title, const QString& filter, const QString& start)
{
    // The filter goes in `extra` and the starting folder in `start`, whereas BrowseForFolder below
    // puts its starting folder in `extra`.
    shown.append({Kind::OpenFiles, title, {}, Icon::None, filter, {}, start, {}});
    return openFilesAnswers.isEmpty() ? QStringList() : openFilesAnswers.takeFirst();
}

QString ScriptedDialogs::BrowseForFolder(const QString& title, const QString& start)
{
    shown.append({Kind::BrowseForFolder, title, {}, Icon::None, start, {}, {}, {}});
    return folderAnswers.isEmpty() ? QString() : folderAnswers.takeFirst();
}

// Only message boxes are listed; questions, input boxes and file dialogs are left out.
QStringList ScriptedDialogs::MessageTexts() const
{
    QStringList texts;
    for (const Shown& entry : shown)
        if (entry.kind == Kind::Message)
            texts.append(entry.details.isEmpty() ? entry.text : entry.text + QStringLiteral("\n\n") + entry.details);
    return texts;
}
