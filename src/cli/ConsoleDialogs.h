// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "frontend/Dialogs.h"

#include <QStringList>

#include <cstdio>

// The engine's questions on a console, where nobody answers them: reports of failures are
// printed, questions are answered No or left empty. Plain messages are not printed: the console
// says in its own words what the batch came to.
class ConsoleDialogs : public Dialogs {
public:
    explicit ConsoleDialogs(std::FILE* stream) : stream_(stream) {}

    void ShowMessage(const QString& title, const QString& text, Icon icon) override;
    bool AskYesNo(const QString&, const QString&) override { return false; }
    QString InputBox(const QString&, const QString&, const QString&) override { return {}; }
    QStringList OpenFiles(const QString&, const QString&, const QString&) override { return {}; }
    QString BrowseForFolder(const QString&, const QString&) override { return {}; }

private:
    std::FILE* stream_;
};
