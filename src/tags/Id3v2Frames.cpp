// SPDX-License-Identifier: GPL-3.0-or-later
#include "tags/Id3v2Frames.h"

#include "platform/RegularFile.h"

#include <QFile>

namespace {
constexpr qsizetype HeaderBytes = 10;

quint32 SyncSafe(const uchar* at)
{
    return quint32(at[0] & 0x7F) << 21 | quint32(at[1] & 0x7F) << 14 | quint32(at[2] & 0x7F) << 7 | (at[3] & 0x7F);
}

quint32 BigEndian(const uchar* at)
{
    return quint32(at[0]) << 24 | quint32(at[1]) << 16 | quint32(at[2]) << 8 | at[3];
}

bool IsFrameId(const uchar* at)
{
    for (int i = 0; i < 4; ++i)
        if (!((at[i] >= 'A' && at[i] <= 'Z') || (at[i] >= '0' && at[i] <= '9')))
            return false;
    return true;
}

class TagBytes {
public:
    TagBytes(const uchar* data, qsizetype end, int version) : data_(data), end_(end), version_(version) {}

    // The body sizes a frame header at `at` may mean: version 2.4 sizes are sync-safe, but some
    // writers put plain numbers there, as in 2.3.
    QList<quint32> Sizes(qsizetype at) const
    {
        const uchar* size = data_ + at + 4;
        if (version_ == 3)
            return {BigEndian(size)};
        return {SyncSafe(size), BigEndian(size)};
    }

    // Padding: nothing but zeros from `at` to the tag's end.
    bool PaddingAt(qsizetype at) const
    {
        for (; at < end_; ++at)
            if (data_[at] != 0)
                return false;
        return true;
    }

    // A frame that fits, followed by the tag's end, its padding or another frame's header.
    bool FitsAt(qsizetype at, quint32 size) const
    {
        const qsizetype next = at + HeaderBytes + qsizetype(size);
        if (size == 0 || next > end_)
            return false;
        return next + HeaderBytes > end_ || IsFrameId(data_ + next) || PaddingAt(next);
    }

    // A frame header whose frame fits, in one of the ways its size may be read.
    bool HeaderAt(qsizetype at) const
    {
        if (!IsFrameId(data_ + at))
            return false;
        for (const quint32 size : Sizes(at))
            if (FitsAt(at, size))
                return true;
        return false;
    }

    // The next place after a damaged frame where a frame header stands, or the end.
    qsizetype NextHeader(qsizetype from) const
    {
        for (qsizetype at = from; at + HeaderBytes <= end_; ++at)
            if (HeaderAt(at) || PaddingAt(at))
                return at;
        return end_;
    }

private:
    const uchar* data_;
    qsizetype end_;
    int version_;
};
}  // namespace

std::optional<Id3v2FrameList> ReadId3v2Frames(const QByteArray& fileStart)
{
    const auto* data = reinterpret_cast<const uchar*>(fileStart.constData());
    if (fileStart.size() < HeaderBytes || !fileStart.startsWith("ID3") || (data[3] != 3 && data[3] != 4))
        return std::nullopt;
    const int version = data[3];
    const uchar flags = data[5];
    constexpr uchar Unsynchronised = 0x80;
    constexpr uchar ExtendedHeader = 0x40;
    if (flags & Unsynchronised)
        return std::nullopt;
    // A tag that claims more than the file holds is damaged in its header: the tag library
    // reads what it can of it.
    const qsizetype end = HeaderBytes + qsizetype(SyncSafe(data + 6));
    if (end > fileStart.size())
        return std::nullopt;
    qsizetype at = HeaderBytes;
    if ((flags & ExtendedHeader) && at + 4 <= end)
        at += version == 3 ? 4 + qsizetype(BigEndian(data + at)) : qsizetype(SyncSafe(data + at));
    Id3v2FrameList list;
    list.majorVersion = version;
    const TagBytes tag(data, end, version);
    while (at + HeaderBytes <= end && !tag.PaddingAt(at)) {
        std::optional<quint32> fitting;
        for (const quint32 size : tag.Sizes(at))
            if (!fitting && tag.FitsAt(at, size))
                fitting = size;
        if (fitting && IsFrameId(data + at)) {
            list.frames.append(fileStart.mid(at, HeaderBytes + qsizetype(*fitting)));
            at += HeaderBytes + qsizetype(*fitting);
            continue;
        }
        list.damaged.append(IsFrameId(data + at) ? QString::fromLatin1(fileStart.mid(at, 4)) : QStringLiteral("without a name"));
        at = tag.NextHeader(at + HeaderBytes);
    }
    return list;
}

std::optional<Id3v2FrameList> ReadId3v2FramesOf(const QString& path)
{
    QFile file;
    if (!OpenRegularFile(file, path))
        return std::nullopt;
    const QByteArray header = file.read(HeaderBytes);
    if (header.size() < HeaderBytes)
        return std::nullopt;
    const auto* data = reinterpret_cast<const uchar*>(header.constData());
    return ReadId3v2Frames(header + file.read(qint64(SyncSafe(data + 6))));
}
