// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// One finished run of brevanto-cli.
struct CliResult {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs brevanto-cli with `arguments` in `workingFolder`, `input` on its standard input, to its
// end; in the test's own environment unless `environment` is given.
CliResult RunCli(const QStringList& arguments, const QString& workingFolder, const QByteArray& input = {},
                 const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

// The path of the built brevanto-cli.
QString CliProgram();

// What the running `process` writes on its error output up to and including `text`, or up to
// its end when it never writes it.
QByteArray ErrorOutputUntil(QProcess& process, const QByteArray& text);
