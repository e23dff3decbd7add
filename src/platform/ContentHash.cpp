// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ContentHash.h"

#include "platform/NativeNames.h"

#include <QCryptographicHash>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr qsizetype ChunkBytes = 1 << 20;

class Descriptor {
public:
    explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
    ~Descriptor()
    {
        if (descriptor_ >= 0)
            close(descriptor_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return descriptor_; }

private:
    int descriptor_;
};
}  // namespace

std::optional<QByteArray> ContentHashOf(const QString& path)
{
    // Non-blocking, so that a pipe put in the file's place cannot hold the batch.
    const Descriptor file(open(EncodeNativeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat status {};
    if (file.Get() < 0 || fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Blake2b_256);
    QByteArray chunk(ChunkBytes, Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        const ssize_t got = read(file.Get(), chunk.data(), size_t(chunk.size()));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        total += got;
        // A file read as it grows holds no one version; reading stops at what it had.
        if (total > status.st_size)
            return std::nullopt;
        hash.addData(QByteArrayView(chunk.constData(), got));
    }
    return hash.result().toHex();
}
