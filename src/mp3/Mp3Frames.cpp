// SPDX-License-Identifier: GPL-3.0-or-later
#include "mp3/Mp3Frames.h"

#include "platform/RegularFile.h"

#include <algorithm>
#include <optional>

namespace {

constexpr qsizetype LeadingJunk = 64 * 1024;

// A frame counts when its header gives its length.
std::optional<Mp3FrameHeader> FrameAt(const uchar* data, qsizetype size, qsizetype at)
{
    const std::optional<Mp3FrameHeader> header = ReadFrameHeader(data, size, at);
    return header && header->bytes > 0 ? header : std::nullopt;
}

// Where the audio starts: after an ID3v2 tag when there is one, even when the tag claims to
// run past the end of the file.
qsizetype AudioStart(const uchar* data, qsizetype size)
{
    if (size < 10 || data[0] != 'I' || data[1] != 'D' || data[2] != '3')
        return 0;
    const qsizetype tagSize = qsizetype(data[6] & 0x7F) << 21 | qsizetype(data[7] & 0x7F) << 14
                              | qsizetype(data[8] & 0x7F) << 7 | qsizetype(data[9] & 0x7F);
    const qsizetype footer = (data[5] & 0x10) ? 10 : 0;
    return 10 + tagSize + footer;
}

// An APEv2 tag ends with a 32-byte footer: "APETAGEX", version, the tag's size without its
// header, item count, flags (bit 31: a header is there too).
constexpr qsizetype ApeFooterBytes = 32;

quint32 LittleEndian32(const uchar* at)
{
    return quint32(at[0]) | quint32(at[1]) << 8 | quint32(at[2]) << 16 | quint32(at[3]) << 24;
}

// Where the audio ends: before an ID3v1 tag and an APEv2 tag when there are any.
qsizetype AudioEnd(const uchar* data, qsizetype size)
{
    if (size >= 128 && data[size - 128] == 'T' && data[size - 127] == 'A' && data[size - 126] == 'G')
        size -= 128;
    if (size >= ApeFooterBytes && std::equal(data + size - ApeFooterBytes, data + size - ApeFooterBytes + 8,
                                             reinterpret_cast<const uchar*>("APETAGEX"))) {
        const uchar* footer = data + size - ApeFooterBytes;
        const qsizetype tagBytes =
            qsizetype(LittleEndian32(footer + 12)) + ((LittleEndian32(footer + 20) & 0x80000000u) ? ApeFooterBytes : 0);
        if (tagBytes <= size)
            size -= tagBytes;
    }
    return size;
}

}  // namespace

QByteArray Mp3FileBytes(const QString& path)
{
    return ReadRegularFile(path);
}

bool StartsWithMp3Audio(const QString& path)
{
    return StartsWithMp3Audio(Mp3FileBytes(path));
}

bool StartsAsOtherAudio(const QByteArray& bytes)
{
    for (const char* magic : {"RIFF", "fLaC", "OggS", "FORM", ".snd"})
        if (bytes.startsWith(magic))
            return true;
    return false;
}

bool StartsWithMp3Audio(const QByteArray& bytes)
{
    if (StartsAsOtherAudio(bytes))
        return false;
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    const qsizetype start = AudioStart(data, bytes.size());
    // Some encoders leave a little padding or junk before the first frame.
    const qsizetype end = std::min(bytes.size(), start + LeadingJunk);
    for (qsizetype at = start; at < end; ++at)
        if (const std::optional<Mp3FrameHeader> frame = FrameAt(data, bytes.size(), at);
            frame && FrameAt(data, bytes.size(), at + frame->bytes))
            return true;
    return false;
}

QList<Mp3FramePosition> Mp3Frames(const QByteArray& bytes)
{
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    const qsizetype end = AudioEnd(data, bytes.size());
    QList<Mp3FramePosition> frames;
    for (qsizetype at = AudioStart(data, end); at < end;) {
        const std::optional<Mp3FrameHeader> frame = FrameAt(data, end, at);
        // A frame counts when all of it is there and the next frame, if any, follows it; other
        // bytes are skipped until frames follow again.
        const bool complete = frame && at + frame->bytes <= end;
        const bool followed = complete && (at + frame->bytes == end || FrameAt(data, end, at + frame->bytes));
        if (!followed) {
            ++at;
            continue;
        }
        frames.append({at, *frame});
        at += frame->bytes;
    }
    return frames;
}
