// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeTool.h"

#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QStandardPaths>
#include <QStringList>

void WriteScript(const QString& path, const QString& body)
{
    WriteFile(path, "#!/bin/sh\n" + body.toUtf8() + "\n");
    // Owner may read, write and run the script; group and others may read and run it.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                    | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
}

QString InstalledTool(const QString& name)
{
    const QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty())
        qFatal("%s is not installed", qPrintable(name));
    return path;
}

PathPrepend::PathPrepend(const QString& folder, Rest rest) : oldPath_(qgetenv("PATH"))
{
    qputenv("PATH", rest == Alone ? folder.toUtf8() : folder.toUtf8() + ':' + oldPath_);
}

PathPrepend::~PathPrepend()
{
    qputenv("PATH", oldPath_);
}

void WriteFakeSox(const QString& folder, const QString& body)
{
    const QString sox = folder + QStringLiteral("/sox");
    const QString installed = InstalledTool(QStringLiteral("sox"));
    // With `folder` already first on PATH, the lookup finds the script itself, which would then
    // run itself without end.
    if (QFileInfo(installed) == QFileInfo(sox))
        qFatal("the stand-in in %s would run itself", qPrintable(folder));
    // "-h" goes to the real sox, so that a check on sox's help text, such as the MP3 check before
    // staging, passes; the loop keeps the last argument before "gain", or the very last argument
    // when there is none.
    WriteScript(sox, QStringLiteral("sox='%1'\nif [ \"$1\" = -h ]; then exec \"$sox\" -h; fi\n"
                                    "for argument in \"$@\"; do [ \"$argument\" = gain ] && break; target=$argument; done\n")
                             .arg(installed)
                         + body);
}

void WriteSoxThatHangsOn(const QString& folder, const QString& argument, const QString& pidFile)
{
    // "$*" joins the arguments, so the pattern also matches inside a longer argument; exec keeps
    // the shell's process number for sleep, so the number written is that of the process that
    // hangs.
    WriteFakeSox(folder, QStringLiteral("case \"$*\" in *%1*) echo $$ > '%2'; echo half > \"$target\"; exec sleep 30;; esac\n"
                                        "exec \"$sox\" \"$@\"")
                             .arg(argument, pidFile));
}

void WriteLoggingSox(const QString& folder, const QString& logFile)
{
    WriteFakeSox(folder, QStringLiteral("printf '%s\\n' \"$@\" -- >> '%1'\n"
                                        "exec \"$sox\" \"$@\"")
                             .arg(logFile));
}

QList<QStringList> LoggedRuns(const QString& logFile)
{
    QFile file(logFile);
    QList<QStringList> runs;
    if (!file.open(QIODevice::ReadOnly))
        return runs;
    QStringList run;
    // Empty lines are skipped, so an empty argument is lost, and lines after the last "--", from a
    // run still being logged, are left out.
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
        if (line == QStringLiteral("--")) {
            runs.append(run);
            run.clear();
        } else {
            run.append(line);
        }
    }
    return runs;
}
