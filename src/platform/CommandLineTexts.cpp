// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/CommandLineTexts.h"

#include "platform/ChildFence.h"

QCommandLineOption HelpOption()
{
    return QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Displays help on commandline options."));
}

QString VersionText(const QString& program)
{
    return program + QStringLiteral(" " BREVANTO_VERSION "\n") + FileFenceLine() +
           QStringLiteral("\nCopyright (C) 2026 Quillane\n"
                                    "License GPL-3.0-or-later: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
                                    "This is free software: you are free to change and redistribute it.\n"
                                    "There is NO WARRANTY, to the extent permitted by law.\n");
}

QString UsageErrorText(const QString& program, const QString& error)
{
    return QStringLiteral("%1: %2\nTry '%1 --help' for more information.\n").arg(program, error);
}
