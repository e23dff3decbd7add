// SPDX-License-Identifier: GPL-3.0-or-later
#include "RunningProcesses.h"

#include <QDir>
#include <QFile>

QStringList ProcessesMentioning(const QString& text)
{
    QStringList found;
    // Only the numbered folders under /proc are processes. A process that ends while the list is
    // read cannot be opened and is skipped.
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList({QStringLiteral("[0-9]*")}, QDir::Dirs)) {
        QFile cmdline(QStringLiteral("/proc/") + pid + QStringLiteral("/cmdline"));
        if (!cmdline.open(QIODevice::ReadOnly))
            continue;
        // The arguments in cmdline are separated by NUL bytes; turning those into spaces lets
        // `text` span several arguments.
        const QString arguments = QString::fromLocal8Bit(cmdline.readAll()).replace(QChar(0), u' ');
        if (arguments.contains(text))
            found.append(arguments);
    }
    return found;
}
