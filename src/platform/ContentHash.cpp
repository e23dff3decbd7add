// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ContentHash.h"

#include "platform/RegularFile.h"

#include <QCryptographicHash>
#include <QFile>

namespace {
constexpr qint64 ChunkBytes = 1 << 20;
}  // namespace

std::optional<QByteArray> ContentHashOf(const QString& path)
{
    QFile file;
    if (!OpenRegularFile(file, path))
        return std::nullopt;
    const qint64 size = file.size();
    QCryptographicHash hash(QCryptographicHash::Blake2b_256);
    qint64 total = 0;
    // One byte past the size tells a file that grows while it is read: it holds no one version.
    while (total <= size) {
        const QByteArray chunk = file.read(std::min(ChunkBytes, size + 1 - total));
        if (chunk.isEmpty())
            break;
        total += chunk.size();
        hash.addData(chunk);
    }
    if (total != size || file.error() != QFileDevice::NoError)
        return std::nullopt;
    return hash.result().toHex();
}
