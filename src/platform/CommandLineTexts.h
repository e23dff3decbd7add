// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCommandLineOption>
#include <QByteArray>
#include <QString>

// What both programs say on their command lines, as GNU tools say it.

// -h, --help. The parser's built-in help option would also offer --help-all, which lists Qt's
// own options and is only answered by a parser that ends the process itself.
QCommandLineOption HelpOption();
// --version, said as GNU tools say it.
QCommandLineOption VersionOption();

// The first mistake among `arguments` (the program's name first) against `options`, in GNU
// getopt's words: "unrecognized option '--frobnicate'", "invalid option -- 'x'", "option
// '--bass' requires an argument", "option '--json' doesn't allow an argument"; a word of one
// dash that is a long option's name ("-bass") is told as such. Empty when getopt would find
// none; arguments after "--" are not options.
QString GnuOptionError(const QList<QCommandLineOption>& options, const QStringList& arguments);

// The answer to --version: the program's name and version, the fence its tools run in, and
// its licence.
QString VersionText(const QString& program);

// A usage error: the program's name and the error, then where to read more.
QString UsageErrorText(const QString& program, const QString& error);

// Writes `bytes` to standard output and flushes it; the first error is kept for
// CheckedStandardOutput.
void WriteStandardOutput(const QByteArray& bytes);

// Flushes standard output and returns `status`, or, when anything written there was lost (a
// full disk, a closed pipe), says so on standard error as GNU tools do ("PROGRAM: write error:
// No space left on device") and returns 1 unless `status` tells of a failure already.
int CheckedStandardOutput(const QString& program, int status);
