// SPDX-License-Identifier: GPL-3.0-or-later
#include "Mp3Stream.h"

#include <cstdio>

namespace {
// Walks an MP3 file's layer III frame headers in memory to count its whole frames and samples
// before it is decoded. WalkMp3Stream skips an ID3v2 tag and scans byte by byte for a header whose
// next frame is of the same stream. It reads a Xing, Info or VBRI frame found there, then steps
// from frame to frame by the lengths ReadHeader computes.
struct FrameHeader {
    int version = 0;  // 3: MPEG 1, 2: MPEG 2, 0: MPEG 2.5
    int sampleRate = 0;
    int samples = 0;
    std::size_t bytes = 0;
    bool mono = false;
};

std::uint32_t BigEndian32(const unsigned char* at)
{
    return std::uint32_t(at[0]) << 24 | std::uint32_t(at[1]) << 16 | std::uint32_t(at[2]) << 8 | at[3];
}

// A layer III frame header with a bit rate (free format has no length to walk by); false
// for anything else.
bool ReadHeader(const unsigned char* at, FrameHeader& header)
{
    static constexpr int Mpeg1Rates[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    static constexpr int Mpeg2Rates[] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    static constexpr int SampleRates[] = {44100, 48000, 32000};
    const std::uint32_t word = BigEndian32(at);
    const int version = (word >> 19) & 3;
    const int layer = (word >> 17) & 3;
    const int rateIndex = (word >> 12) & 15;
    const int sampleRateIndex = (word >> 10) & 3;
    if ((word >> 21) != 0x7FF || version == 1 || layer != 1 || rateIndex == 0 || rateIndex == 15
        || sampleRateIndex == 3)
        return false;
    header.version = version;
    // MPEG 2 halves the table's rate and MPEG 2.5 quarters it: index 0 gives 44100, 22050 or
    // 11025.
    header.sampleRate = SampleRates[sampleRateIndex] >> (version == 3 ? 0 : version == 2 ? 1 : 2);
    header.samples = version == 3 ? 1152 : 576;
    const int kbps = version == 3 ? Mpeg1Rates[rateIndex] : Mpeg2Rates[rateIndex];
    // The length is samples/8 times the bit rate over the sample rate, plus one padding byte. For
    // example, 128 kbps MPEG 1 at 44100 gives 144*128000/44100 = 417 bytes, or 418 when padded.
    header.bytes = std::size_t(header.samples / 8) * kbps * 1000 / header.sampleRate + ((word >> 9) & 1);
    header.mono = ((word >> 6) & 3) == 3;
    return true;
}

// A layer III frame header of the free format: no bit rate, so no length.
bool IsFreeFormatHeader(const unsigned char* at)
{
    const std::uint32_t word = BigEndian32(at);
    return (word >> 21) == 0x7FF && ((word >> 19) & 3) != 1 && ((word >> 17) & 3) == 1 && ((word >> 12) & 15) == 0
           && ((word >> 10) & 3) != 3;
}

bool SameStream(const FrameHeader& a, const FrameHeader& b)
{
    return a.version == b.version && a.sampleRate == b.sampleRate;
}

std::size_t AfterId3v2(const unsigned char* bytes, std::size_t size)
{
    if (size < 10 || bytes[0] != 'I' || bytes[1] != 'D' || bytes[2] != '3')
        return 0;
    // The tag size is four 7-bit bytes: 0,0,2,1 give 2<<7|1 = 257, so the audio starts at 10 + 257
    // = 267, or at 277 with a footer.
    const std::size_t body = std::size_t(bytes[6] & 0x7F) << 21 | std::size_t(bytes[7] & 0x7F) << 14
                             | std::size_t(bytes[8] & 0x7F) << 7 | (bytes[9] & 0x7F);
    const bool footer = (bytes[5] & 0x10) != 0;
    return 10 + body + (footer ? 10 : 0);
}

struct InfoFrame {
    std::size_t frames = 0;  // the audio frames it counts; 0 when it is no info frame
    bool vbri = false;
};

// What an info frame (Xing, Info or VBRI) at `at` says.
InfoFrame ReadInfoFrame(const unsigned char* at, const FrameHeader& header)
{
    // The tag follows the header and side information, 4 + 32 bytes into a stereo MPEG 1 frame.
    // Its frame count is taken only when flag bit 0 is set, and only when the tag, flags and count
    // fit in the frame.
    const std::size_t sideInfo = header.version == 3 ? (header.mono ? 17 : 32) : (header.mono ? 9 : 17);
    const unsigned char* tag = at + 4 + sideInfo;
    if (4 + sideInfo + 12 <= header.bytes
        && ((tag[0] == 'X' && tag[1] == 'i' && tag[2] == 'n' && tag[3] == 'g')
            || (tag[0] == 'I' && tag[1] == 'n' && tag[2] == 'f' && tag[3] == 'o'))
        && (BigEndian32(tag + 4) & 1) != 0)
        return {BigEndian32(tag + 8), false};
    // A VBRI tag sits a fixed 32 bytes after the header in any channel mode, and its frame count
    // is 14 bytes in.
    const unsigned char* vbri = at + 4 + 32;
    if (4 + 32 + 18 <= header.bytes && vbri[0] == 'V' && vbri[1] == 'B' && vbri[2] == 'R' && vbri[3] == 'I')
        return {BigEndian32(vbri + 14), true};
    return {};
}
}  // namespace

Mp3Stream WalkMp3Stream(const unsigned char* bytes, std::size_t size)
{
    Mp3Stream stream;
    std::size_t at = AfterId3v2(bytes, size);
    FrameHeader first;
    // A header counts only when the frame after it, at its computed length, is a header of the
    // same stream, or when it reaches the file's end. This means stray sync bits in junk are
    // passed over.
    for (; at + 4 <= size; ++at) {
        if (!ReadHeader(bytes + at, first))
            continue;
        FrameHeader next;
        const std::size_t following = at + first.bytes;
        if (following >= size || (following + 4 <= size && ReadHeader(bytes + following, next) && SameStream(first, next)))
            break;
    }
    // When no chain is found, the only remaining case is free format right at the start, which
    // cannot be walked.
    if (at + 4 > size) {
        const std::size_t start = AfterId3v2(bytes, size);
        stream.freeFormat = start + 4 <= size && IsFreeFormatHeader(bytes + start);
        return stream;
    }
    stream.sampleRate = first.sampleRate;
    const InfoFrame infoFrame = at + first.bytes <= size ? ReadInfoFrame(bytes + at, first) : InfoFrame{};
    const std::size_t infoCount = infoFrame.frames;
    // An info frame holds no audio.
    const bool info = infoCount > 0;
    if (infoFrame.vbri) {
        stream.vbriAt = at;
        stream.vbriBytes = first.bytes;
    }
    FrameHeader header;
    // The walk stops at the first spot that is not a same-stream header. A frame that runs past
    // the end marks the file truncated and is not counted.
    while (at + 4 <= size && ReadHeader(bytes + at, header) && SameStream(first, header)) {
        if (at + header.bytes > size) {
            stream.truncated = true;
            break;
        }
        ++stream.frames;
        stream.samples += header.samples;
        at += header.bytes;
    }
    FrameHeader next;
    // Only a walk that ends whole on a header of another version or rate reports the change; junk
    // after the last frame does not.
    if (!stream.truncated && at + 4 <= size && ReadHeader(bytes + at, next) && !SameStream(first, next))
        stream.changedSampleRate = next.sampleRate;
    if (info && stream.frames > 0) {
        // The info frame is counted in frames but its samples are not, so an info count of 100
        // needs 101 walked frames to be whole.
        stream.samples -= first.samples;
        // The count leaves the info frame out.
        stream.truncated = stream.truncated || stream.frames - 1 < infoCount;
    }
    return stream;
}

std::string SecondsText(std::uint64_t samples, int sampleRate)
{
    char text[32];
    // For example, 1,818,720 samples at 44100 Hz give "41.2 s", and a rate of 0 gives "0.0 s".
    std::snprintf(text, sizeof text, "%.1f s", sampleRate > 0 ? double(samples) / sampleRate : 0.0);
    return text;
}
