// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/WorkingFiles.h"

#include "batch/OutputNames.h"
#include "platform/PathUtils.h"
#include "platform/ProcessIdentity.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {
// Builds and clears away a batch's hidden working names. Each name joins this prefix, the process
// id, a number and an extension, so RemoveAbandonedWorkingFiles can read the id back and delete
// the files of programs that have ended. CaseProbeName uses the number 0, which Next never gives
// because it counts up from 1.
const QString Prefix = QStringLiteral(".brevanto-work-");
}  // namespace

QString WorkingNames::Next(const QString& folder, const QString& extension)
{
    // A missing trailing slash is added before the name is joined.
    const QString stem = CollapseBackslashes(folder.endsWith(u'/') ? folder : folder + u'/') + Prefix + QString::number(OwnProcessId()) + u'-';
    for (;;) {
        // The first call gives 1. A number whose name is taken is skipped, and the count stays
        // past it.
        const QString candidate = stem + QString::number(++lastNumber_) + extension;
        if (!PathIsTaken(candidate))
            return candidate;
    }
}

QString CaseProbeName()
{
    return Prefix + QString::number(OwnProcessId()) + QStringLiteral("-0.case");
}

QString PrepareWorkingFile(const QString& path)
{
    QFile file(path);
    // NewOnly makes the open fail when anything already stands at `path`.
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly) ? path : FolderOfPath(path);
}

void RemoveAbandonedWorkingFiles(const QString& folder)
{
    static const QRegularExpression workingName(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(Prefix) + QStringLiteral("(\\d+)-\\d+\\..+")));
    const QDir dir(folder);
    // Hidden is needed because every working name begins with a dot.
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QRegularExpressionMatch match = workingName.match(name);
        if (!match.hasMatch())
            continue;
        const qint64 pid = match.captured(1).toLongLong();
        if (ProgramHasEnded(pid))
            QFile::remove(dir.filePath(name));
    }
}
