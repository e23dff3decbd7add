#include "convert/Mp3AudioLength.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace {

// Seconds, for the codec delay, the end padding and the last frame: up to 0.28 s at 8 kHz.
constexpr double LengthTolerance = 0.3;
constexpr double RelativeLengthTolerance = 0.005;
constexpr qsizetype LeadingJunk = 64 * 1024;

struct Frame {
    int bytes = 0;
    int samples = 0;
    int sampleRate = 0;
};

// Bit rates in kbps by version (MPEG-1, or MPEG-2 and 2.5) and layer (1 to 3).
constexpr std::array<std::array<std::array<int, 15>, 3>, 2> BitRates{{
    {{{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
      {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
      {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}}},
    {{{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
      {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
      {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}},
}};
constexpr std::array<int, 3> Mpeg1SampleRates{44100, 48000, 32000};

// The frame whose header starts at `at`, or nothing when no valid header stands there.
std::optional<Frame> FrameAt(const uchar* data, qsizetype size, qsizetype at)
{
    if (at + 4 > size)
        return std::nullopt;
    const uint32_t header = uint32_t(data[at]) << 24 | uint32_t(data[at + 1]) << 16 | uint32_t(data[at + 2]) << 8
                            | uint32_t(data[at + 3]);
    const int version = (header >> 19) & 3;  // 0: 2.5, 1: reserved, 2: 2, 3: 1
    const int layerBits = (header >> 17) & 3;
    const int bitRateIndex = (header >> 12) & 15;
    const int sampleRateIndex = (header >> 10) & 3;
    if ((header & 0xFFE00000u) != 0xFFE00000u || version == 1 || layerBits == 0 || bitRateIndex == 0
        || bitRateIndex == 15 || sampleRateIndex == 3)
        return std::nullopt;
    const int layer = 4 - layerBits;
    const bool mpeg1 = version == 3;
    const int divisor = version == 3 ? 1 : version == 2 ? 2 : 4;
    const int sampleRate = Mpeg1SampleRates[sampleRateIndex] / divisor;
    const int bitRate = BitRates[mpeg1 ? 0 : 1][layer - 1][bitRateIndex] * 1000;
    const int padding = (header >> 9) & 1;
    Frame frame;
    frame.sampleRate = sampleRate;
    if (layer == 1) {
        frame.samples = 384;
        frame.bytes = (12 * bitRate / sampleRate + padding) * 4;
    } else {
        frame.samples = layer == 3 && !mpeg1 ? 576 : 1152;
        frame.bytes = frame.samples / 8 * bitRate / sampleRate + padding;
    }
    return frame;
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

// Where the audio ends: before an ID3v1 tag when there is one.
qsizetype AudioEnd(const uchar* data, qsizetype size)
{
    if (size >= 128 && data[size - 128] == 'T' && data[size - 127] == 'A' && data[size - 126] == 'G')
        return size - 128;
    return size;
}

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

bool StartsWithMp3Audio(const QString& path)
{
    const QByteArray bytes = FileBytes(path);
    // Other kinds of audio announce themselves at the start.
    for (const char* magic : {"RIFF", "fLaC", "OggS", "FORM", ".snd"})
        if (bytes.startsWith(magic))
            return false;
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    const qsizetype start = AudioStart(data, bytes.size());
    // Some encoders leave a little padding or junk before the first frame.
    const qsizetype end = std::min(bytes.size(), start + LeadingJunk);
    for (qsizetype at = start; at < end; ++at)
        if (const std::optional<Frame> frame = FrameAt(data, bytes.size(), at);
            frame && FrameAt(data, bytes.size(), at + frame->bytes))
            return true;
    return false;
}

std::optional<double> Mp3AudioSeconds(const QString& path)
{
    const QByteArray bytes = FileBytes(path);
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    const qsizetype end = AudioEnd(data, bytes.size());
    double seconds = 0;
    bool found = false;
    for (qsizetype at = AudioStart(data, end); at < end;) {
        const std::optional<Frame> frame = FrameAt(data, end, at);
        // A frame counts when all of it is there and the next frame, if any, follows it; other
        // bytes are skipped until frames follow again.
        const bool complete = frame && at + frame->bytes <= end;
        const bool followed = complete && (at + frame->bytes == end || FrameAt(data, end, at + frame->bytes));
        if (!followed) {
            ++at;
            continue;
        }
        seconds += double(frame->samples) / frame->sampleRate;
        found = true;
        at += frame->bytes;
    }
    return found ? std::optional<double>(seconds) : std::nullopt;
}

bool LengthsMatch(double resultSeconds, double inputSeconds)
{
    return std::abs(resultSeconds - inputSeconds) <= LengthTolerance + RelativeLengthTolerance * inputSeconds;
}
