// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/LargestSoxOutput.h"

#include "mp3/Mp3FrameHeader.h"
#include "platform/ChildFence.h"
#include "platform/RegularFile.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <utility>

namespace {
constexpr qint64 BytesPerSample = 2 * 4;  // two channels of 32 bits
constexpr qint64 Headroom = 16 * 1024 * 1024;
constexpr int SmallestFreeFrame = 8;
// Longer than the longest frame (2,881 bytes: MPEG-2.5 layer II at 160 kbps and 8 kHz).
constexpr qint64 Reach = 4096;
constexpr qint64 ChunkBytes = 1 << 16;
constexpr qsizetype HeaderBytes = 4;

// Whether sox reads the file with its MP3 reader: none of its other formats begins with an
// ID3v2 tag or a frame header.
bool BeginsAsMp3(QFile& file)
{
    const QByteArray start = file.peek(HeaderBytes);
    return start.startsWith("ID3")
           || ReadFrameHeader(reinterpret_cast<const uchar*>(start.constData()), start.size(), 0).has_value();
}

// The samples of the richest run of non-overlapping frames in the rest of `file`, read in
// chunks: most[p % Reach] holds the most samples of frames that end at or before byte p. No
// more than the file held when it was opened is read, though it may grow meanwhile.
qint64 RichestFrameRun(QFile& file)
{
    const qint64 size = file.size();
    std::array<qint64, Reach> most{};
    QByteArray pending;  // bytes not yet looked at, from `position` on
    qint64 position = 0;
    for (bool atEnd = false; !atEnd;) {
        const QByteArray more = file.read(std::min(ChunkBytes, size - file.pos()));
        atEnd = more.isEmpty();
        pending += more;
        // A header needs four bytes; the last three wait for the next chunk, unless there is none.
        const qsizetype ready = atEnd ? pending.size() : pending.size() - (HeaderBytes - 1);
        const auto* data = reinterpret_cast<const uchar*>(pending.constData());
        for (qsizetype at = 0; at < ready; ++at, ++position) {
            const qint64 here = std::exchange(most[position % Reach], 0);
            qint64& next = most[(position + 1) % Reach];
            next = std::max(next, here);
            if (data[at] != 0xFF)
                continue;
            if (const std::optional<Mp3FrameHeader> frame = ReadFrameHeader(data, pending.size(), at)) {
                qint64& end = most[(position + std::max(frame->bytes, SmallestFreeFrame)) % Reach];
                end = std::max(end, here + frame->samples);
            }
        }
        pending.remove(0, std::max<qsizetype>(ready, 0));
    }
    return *std::max_element(most.begin(), most.end());
}
}  // namespace

qint64 LargestSoxOutput(const QString& inputPath)
{
    QFile file;
    if (!OpenRegularFile(file, inputPath) || !BeginsAsMp3(file))
        return ChildFence::NoFileSizeLimit;
    return BytesPerSample * RichestFrameRun(file) + Headroom;
}
