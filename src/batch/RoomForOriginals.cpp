// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/RoomForOriginals.h"

#include "mp3/Mp3AudioLength.h"
#include "platform/NativeNames.h"
#include "platform/PathUtils.h"
#include "platform/TrashFolder.h"

#include <QFileInfo>
#include <QMap>

#include <algorithm>
#include <sys/stat.h>
#include <sys/statvfs.h>

namespace {
// Estimates, before an in-place batch starts, whether each disk holding its inputs can keep the
// originals in the Trash while the results stand beside them. Inputs are grouped by device number
// into Disk records. Each record sums the estimated result sizes and tracks the largest input. The
// first file met names the disk. Each disk's Trash folder is then checked, and its free room is
// compared with that sum plus one largest working file per job.
struct Disk {
    QString firstFile;
    qint64 needed = 0;
    qint64 largest = 0;
};

// The size of a result of the file at `path`: its input's at the input's own rate, else the
// chosen rate over the input's length.
qint64 EstimatedResultSize(const QString& path, qint64 inputSize, const BitrateChoice& bitrate)
{
    // At the input's own rate, the result is taken to be about the input's size.
    if (bitrate.IsSameAsInput())
        return inputSize;
    const std::optional<double> seconds = Mp3AudioSeconds(path);
    // Bytes are seconds times kbps times 1000 over 8: 240 s at 128 kbps gives 3,840,000 bytes.
    // When the length cannot be read, the input's size stands in.
    return seconds ? qint64(*seconds * bitrate.kbps.toDouble() * 1000 / 8) : inputSize;
}
}  // namespace

QString SizeText(qint64 bytes)
{
    return QString::number(double(bytes) / 1e6, 'f', 1) + QStringLiteral(" MB");
}

QStringList ObstaclesToKeepingOriginals(const ConversionRequest& request)
{
    QMap<quint64, Disk> disks;
    for (const QString& path : request.files) {
        struct stat file {};
        // Paths that cannot be stat'ed, or that are not regular files, add nothing to any disk.
        if (stat(EncodeNativeName(path).constData(), &file) != 0 || !S_ISREG(file.st_mode))
            continue;
        // Files sharing an st_dev are summed together, since they compete for the same free room.
        Disk& disk = disks[quint64(file.st_dev)];
        if (disk.firstFile.isEmpty())
            disk.firstFile = path;
        disk.needed += EstimatedResultSize(path, file.st_size, request.bitrate);
        disk.largest = std::max<qint64>(disk.largest, file.st_size);
    }
    QStringList obstacles;
    for (const Disk& disk : disks) {
        const QString folder = FolderOfPath(disk.firstFile);
        const TrashFolder trash = TrashFolder::For(disk.firstFile);
        if (!trash.IsUsable()) {
            obstacles.append(QStringLiteral("the disk that holds %1 has no Trash folder that can be used (%2)")
                                 .arg(folder, trash.Problem()));
            continue;
        }
        struct statvfs room {};
        // A disk whose free room cannot be read raises no obstacle.
        if (statvfs(EncodeNativeName(folder).constData(), &room) != 0)
            continue;
        // The results stand beside the originals, and one working file more is made at a time.
        const qint64 needed = disk.needed + disk.largest * std::max(1, request.jobs);
        // f_bavail counts the blocks free to unprivileged users, in units of f_frsize.
        const qint64 free = qint64(room.f_bavail) * qint64(room.f_frsize);
        // With 500 MB of results, a 10 MB largest input and 4 jobs, 540 MB are needed.
        if (needed > free)
            obstacles.append(QStringLiteral("the disk that holds %1 is %2 short of room for the results beside the "
                                            "originals kept in the Trash (%3 needed, %4 free)")
                                 .arg(folder, SizeText(needed - free), SizeText(needed), SizeText(free)));
    }
    return obstacles;
}
