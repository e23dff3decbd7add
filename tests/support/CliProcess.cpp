// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliProcess.h"

#include <QProcess>

QString CliProgram()
{
    // QStringLiteral takes only a string literal, so BREVANTO_CLI has to expand to one.
    return QStringLiteral(BREVANTO_CLI);
}

CliResult RunCli(const QStringList& arguments, const QString& workingFolder, const QByteArray& input,
                 const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(workingFolder);
    process.start(CliProgram(), arguments);
    if (!process.waitForStarted())
        qFatal("brevanto-cli did not start");
    // Input is written only once the start is confirmed; closing the channel sends end of file, so
    // a program that reads its input to the end does not wait forever.
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(-1);
    CliResult result;
    // A crash gives -1, since its exit code means nothing.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    result.err = QString::fromLocal8Bit(process.readAllStandardError());
    return result;
}

QByteArray ErrorOutputUntil(QProcess& process, const QByteArray& text)
{
    QByteArray output;
    // Polls in 100 ms steps and stops once the text has arrived or the process has ended.
    while (!output.contains(text) && process.state() == QProcess::Running) {
        process.waitForReadyRead(100);
        output += process.readAllStandardError();
    }
    return output;
}
