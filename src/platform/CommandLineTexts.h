// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCommandLineOption>
#include <QString>

// What both programs say on their command lines, as GNU tools say it.

// -h, --help. The parser's built-in help option would also offer --help-all, which lists Qt's
// own options and is only answered by a parser that ends the process itself.
QCommandLineOption HelpOption();

// The answer to --version: the program's name and version, the fence its tools run in, and
// its licence.
QString VersionText(const QString& program);

// A usage error: the program's name and the error, then where to read more.
QString UsageErrorText(const QString& program, const QString& error);
