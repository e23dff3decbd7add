// SPDX-License-Identifier: GPL-3.0-or-later
#include "mp3/LameInfoFrame.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cmath>

namespace {
// The info tag: its name, flags, frame count, byte count, table of contents and quality,
// then LAME's extension; the tag CRC covers the frame up to the CRC itself.
constexpr int TagBytes = 120;
constexpr int ExtensionBytes = 36;
constexpr int TagCrcAt = 34;
constexpr quint32 AllTagFields = 0x0F;
constexpr int TocEntries = 100;
// The quality LAME gives its default settings, which sox keeps.
constexpr quint32 DefaultQuality = 57;
constexpr int TagRevision = 1;
constexpr int ConstantBitRate = 1;
constexpr int LargestTiming = 0xFFF;
constexpr int LargestBitRateIndex = 14;
// The extension's version text; sox's encoder names itself in spare bits of its frames where
// it has room.
constexpr qsizetype VersionBytes = 9;

// The tag stands after the frame's side information, whose size depends on the version and
// the channels.
qsizetype TagOffset(const Mp3FrameHeader& header)
{
    const qsizetype sideInformation = header.mpeg1 ? (header.mono ? 17 : 32) : (header.mono ? 9 : 17);
    return 4 + sideInformation;
}

const uchar* Data(const QByteArray& bytes)
{
    return reinterpret_cast<const uchar*>(bytes.constData());
}

// The CRC-16 the tag uses (polynomial 0x8005, bits in reverse order), a byte at a time.
constexpr std::array<quint16, 256> Crc16Table = [] {
    std::array<quint16, 256> table{};
    for (int byte = 0; byte < 256; ++byte) {
        quint16 crc = quint16(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
        table[byte] = crc;
    }
    return table;
}();

quint16 Crc16(const char* data, qsizetype size)
{
    quint16 crc = 0;
    for (qsizetype i = 0; i < size; ++i)
        crc = (crc >> 8) ^ Crc16Table[(crc ^ uchar(data[i])) & 0xFF];
    return crc;
}

// The header of the info frame: the first audio frame's version, rate and channel mode, without
// a CRC or padding, at its bit rate, or at the lowest one above it that holds the tag.
std::optional<QByteArray> InfoFrameHeader(const QByteArray& bytes, const Mp3FramePosition& first)
{
    quint32 header = qFromBigEndian<quint32>(Data(bytes) + first.at);
    header = (header | 0x00010000u) & ~0x00000300u;
    const qsizetype needed = TagOffset(first.header) + TagBytes + ExtensionBytes;
    for (quint32 index = (header >> 12) & 15; index <= LargestBitRateIndex; ++index) {
        const quint32 candidate = (header & ~0x0000F000u) | index << 12;
        uchar raw[4];
        qToBigEndian(candidate, raw);
        const std::optional<Mp3FrameHeader> frame = ReadFrameHeader(raw, sizeof raw, 0);
        if (frame && frame->bytes >= needed)
            return QByteArray(reinterpret_cast<const char*>(raw), sizeof raw) + QByteArray(frame->bytes - 4, '\0');
    }
    return std::nullopt;
}

QByteArray EncoderVersion(const QByteArray& audio)
{
    for (qsizetype at = audio.indexOf("LAME"); at >= 0; at = audio.indexOf("LAME", at + 1)) {
        const QByteArray found = audio.mid(at, VersionBytes);
        if (found.size() == VersionBytes
            && std::all_of(found.begin(), found.end(), [](char c) { return c >= ' ' && c <= '~'; }))
            return found;
    }
    return QByteArray("LAME").leftJustified(VersionBytes, ' ');
}

// 0: 32 kHz or less, 1: 44.1 kHz, 2: 48 kHz, 3: more.
int SourceRateCode(int sampleRate)
{
    return sampleRate <= 32000 ? 0 : sampleRate <= 44100 ? 1 : sampleRate <= 48000 ? 2 : 3;
}

// The header's channel mode (stereo, joint, dual, mono) as the extension numbers it.
int StereoModeCode(quint32 header)
{
    constexpr int Codes[] = {1, 3, 2, 0};
    return Codes[(header >> 6) & 3];
}

void PutBigEndian32(QByteArray& frame, qsizetype at, quint32 value)
{
    qToBigEndian(value, frame.data() + at);
}

// The table of contents: for each percent of the song, where its frame starts among the
// audio's bytes, in 256ths of all of them.
void PutTableOfContents(QByteArray& frame, qsizetype at, const QList<Mp3FramePosition>& audio, qint64 totalBytes)
{
    for (int percent = 0; percent < TocEntries; ++percent) {
        const qsizetype index = audio.size() * percent / TocEntries;
        const qint64 offset = audio[index].at - audio.first().at;
        frame[at + percent] = char(std::min<qint64>(255, offset * 256 / totalBytes));
    }
}
}  // namespace

bool IsInfoFrame(const QByteArray& bytes, const Mp3FramePosition& frame)
{
    const qsizetype tag = frame.at + TagOffset(frame.header);
    if (frame.header.bytes < TagOffset(frame.header) + 8 || tag + 4 > bytes.size())
        return false;
    const QByteArray name = bytes.mid(tag, 4);
    return name == "Xing" || name == "Info";
}

std::optional<InfoFrameTiming> ReadInfoFrameTiming(const QByteArray& bytes, const Mp3FramePosition& frame)
{
    if (!IsInfoFrame(bytes, frame))
        return std::nullopt;
    const qsizetype tag = frame.at + TagOffset(frame.header);
    const quint32 flags = qFromBigEndian<quint32>(Data(bytes) + tag + 4);
    if (!(flags & 1))
        return std::nullopt;
    InfoFrameTiming timing;
    timing.frames = qFromBigEndian<quint32>(Data(bytes) + tag + 8);
    // Each field the flags announce takes its place; LAME's extension follows the last.
    const qsizetype extension = tag + 12 + ((flags & 2) ? 4 : 0) + ((flags & 4) ? TocEntries : 0) + ((flags & 8) ? 4 : 0);
    if (extension + 24 > frame.at + frame.header.bytes)
        return std::nullopt;
    const QByteArray encoder = bytes.mid(extension, 4);
    if (encoder != "LAME" && encoder != "Lavf" && encoder != "Lavc")
        return std::nullopt;
    const uchar* field = Data(bytes) + extension + 21;
    timing.delay = field[0] << 4 | field[1] >> 4;
    timing.padding = (field[1] & 0x0F) << 8 | field[2];
    return timing;
}

QString AddLameInfoFrame(const QString& path, qint64 songSamples, int sourceSampleRate)
{
    const QByteArray bytes = Mp3FileBytes(path);
    QList<Mp3FramePosition> audio = Mp3Frames(bytes);
    const qsizetype start = audio.isEmpty() ? 0 : audio.first().at;
    if (!audio.isEmpty() && IsInfoFrame(bytes, audio.first()))
        audio.removeFirst();
    if (audio.isEmpty())
        return QStringLiteral("it holds no audio");
    const Mp3FramePosition& first = audio.first();
    std::optional<QByteArray> frame = InfoFrameHeader(bytes, first);
    if (!frame)
        return QStringLiteral("no frame of its kind holds an info tag");
    const qsizetype audioEnd = audio.last().at + audio.last().header.bytes;
    const QByteArray music = bytes.mid(first.at, audioEnd - first.at);
    const qint64 totalBytes = frame->size() + music.size();
    const qint64 decodedSamples = qint64(audio.size()) * first.header.samples;
    const qint64 padding = std::clamp<qint64>(decodedSamples - LameEncoderDelay - songSamples, 0, LargestTiming);

    const qsizetype tag = TagOffset(first.header);
    frame->replace(tag, 4, "Info");
    PutBigEndian32(*frame, tag + 4, AllTagFields);
    PutBigEndian32(*frame, tag + 8, quint32(audio.size()));
    PutBigEndian32(*frame, tag + 12, quint32(totalBytes));
    PutTableOfContents(*frame, tag + 16, audio, totalBytes);
    PutBigEndian32(*frame, tag + 16 + TocEntries, DefaultQuality);
    const qsizetype extension = tag + TagBytes;
    frame->replace(extension, VersionBytes, EncoderVersion(music));
    (*frame)[extension + 9] = char(TagRevision << 4 | ConstantBitRate);
    (*frame)[extension + 20] = char(std::min(first.header.bitRate, 255));
    (*frame)[extension + 21] = char(LameEncoderDelay >> 4);
    (*frame)[extension + 22] = char((LameEncoderDelay & 0x0F) << 4 | padding >> 8);
    (*frame)[extension + 23] = char(padding & 0xFF);
    const quint32 firstHeader = qFromBigEndian<quint32>(Data(bytes) + first.at);
    (*frame)[extension + 24] = char(SourceRateCode(sourceSampleRate) << 6 | StereoModeCode(firstHeader) << 2);
    PutBigEndian32(*frame, extension + 28, quint32(totalBytes));
    qToBigEndian(Crc16(music.constData(), music.size()), frame->data() + extension + 32);
    qToBigEndian(Crc16(frame->constData(), extension + TagCrcAt), frame->data() + extension + TagCrcAt);

    QFile file(path);
    const QByteArray rest = *frame + bytes.mid(first.at);
    if (!file.open(QIODevice::ReadWrite) || !file.seek(start) || file.write(rest) != rest.size()
        || !file.resize(start + rest.size()) || !file.flush())
        return file.errorString();
    return {};
}
