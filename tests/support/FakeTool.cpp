#include "FakeTool.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QStringList>

const QString SoxTargetLine =
    QStringLiteral("for argument in \"$@\"; do [ \"$argument\" = gain ] && break; target=$argument; done\n");

void WriteScript(const QString& path, const QString& body)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    file.write("#!/bin/sh\n" + body.toUtf8() + "\n");
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                        | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
}

PathPrepend::PathPrepend(const QString& folder) : oldPath_(qgetenv("PATH"))
{
    qputenv("PATH", folder.toUtf8() + ':' + oldPath_);
}

PathPrepend::~PathPrepend()
{
    qputenv("PATH", oldPath_);
}

void WriteLoggingSox(const QString& folder, const QString& logFile)
{
    WriteScript(folder + QStringLiteral("/sox"),
                QStringLiteral("if [ \"$1\" = -h ]; then exec /usr/bin/sox -h; fi\n"
                               "printf '%s\\n' \"$@\" -- >> '%1'\n"
                               "exec /usr/bin/sox \"$@\"")
                    .arg(logFile));
}

QList<QStringList> LoggedRuns(const QString& logFile)
{
    QFile file(logFile);
    QList<QStringList> runs;
    if (!file.open(QIODevice::ReadOnly))
        return runs;
    QStringList run;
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
