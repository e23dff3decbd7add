// SPDX-License-Identifier: GPL-3.0-or-later
#include "SmallDisk.h"

#include "TestEnvironment.h"

#include <QDir>
#include <QFile>

SmallDisk::SmallDisk(const QString& folder, int kilobytes, int inodes) : folder_(folder)
{
    QDir().mkpath(folder);
    // For example, 64 kilobytes and 10 inodes give "size=64k,nr_inodes=10"; 0 inodes leaves the
    // count to tmpfs.
    QString options = QStringLiteral("size=%1k").arg(kilobytes);
    if (inodes > 0)
        options += QStringLiteral(",nr_inodes=%1").arg(inodes);
    mounted_ = RunTool(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                                  options, QStringLiteral("tmpfs"), folder})
               == 0;
}

SmallDisk::~SmallDisk()
{
    // Only a disk this object mounted is unmounted.
    if (mounted_)
        RunTool(QStringLiteral("umount"), {folder_});
}

void FillDisk(const QString& folder)
{
    QFile filler(folder + QStringLiteral("/filler"));
    // Appending lets a second call grow the same filler file.
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    const QByteArray block(4096, 'x');
    // QFile buffers its writes, so a full disk may show only when flush fails; writing stops at
    // the first short write or failed flush.
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    // The last block may have gone in part.
    const QByteArray byte(1, 'x');
    while (filler.write(byte) == 1 && filler.flush()) {
    }
}

void UseAllInodes(const QString& folder)
{
    // Each file is closed when its QFile goes out of scope. The loop ends at the first file that
    // cannot be made: inode0, inode1 and so on.
    for (int i = 0;; ++i) {
        QFile file(folder + QStringLiteral("/inode%1").arg(i));
        if (!file.open(QIODevice::WriteOnly))
            return;
    }
}
