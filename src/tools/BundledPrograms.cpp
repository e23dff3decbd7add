// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/BundledPrograms.h"

#include <QCoreApplication>
#include <QFileInfo>

QString BundledProgramPath(const QString& name)
{
    const QString programFolder = QCoreApplication::applicationDirPath();
    // The folders are tried in this order: beside the running program, the installed libexec
    // folder next to it, then the build's folder; the first executable regular file found is used.
    for (const QString& folder : {programFolder, programFolder + QStringLiteral("/../libexec/brevanto"),
                                  QStringLiteral(BREVANTO_BUILT_PROGRAM_DIR)}) {
        const QFileInfo program(folder + u'/' + name);
        // Links are followed, so the path returned is the real file's.
        if (program.isFile() && program.isExecutable())
            return program.canonicalFilePath();
    }
    return {};
}
