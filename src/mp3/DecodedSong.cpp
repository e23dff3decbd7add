// SPDX-License-Identifier: GPL-3.0-or-later
#include "mp3/DecodedSong.h"

#include "mp3/LameInfoFrame.h"
#include "mp3/Mp3Frames.h"

namespace {
// sox's decoder needs this many bytes after a frame to decode it, so a file that ends right
// after its last frame (no tag follows) loses that frame.
constexpr qsizetype DecoderLookahead = 8;
}  // namespace

std::optional<DecodedSong> SongInDecodedMp3(const QString& path)
{
    const QByteArray bytes = Mp3FileBytes(path);
    // Audio of another kind may hold bytes that look like frames here and there.
    const QList<Mp3FramePosition> frames = StartsWithMp3Audio(bytes) ? Mp3Frames(bytes) : QList<Mp3FramePosition>();
    if (frames.isEmpty())
        return std::nullopt;
    const Mp3FramePosition& last = frames.last();
    const bool lastDecoded = bytes.size() - (last.at + last.header.bytes) >= DecoderLookahead;
    DecodedSong song;
    song.frameSamples = frames.first().header.samples;
    song.sampleRate = frames.first().header.sampleRate;
    song.length = qint64(frames.size() - (lastDecoded ? 0 : 1)) * song.frameSamples;
    if (!IsInfoFrame(bytes, frames.first()))
        return song.length > 0 ? std::optional(song) : std::nullopt;
    // The info frame decodes to a frame of silence; the song follows the codec's delay and, in a
    // file that was not cut short, ends before the padding.
    song.skip = song.frameSamples;
    song.length -= song.frameSamples;
    if (const std::optional<InfoFrameTiming> timing = ReadInfoFrameTiming(bytes, frames.first())) {
        const qint64 delay = timing->delay + DecoderDelay;
        const qint64 audioFrames = frames.size() - 1;
        song.skip += delay;
        song.length = timing->frames == audioFrames ? audioFrames * song.frameSamples - timing->delay - timing->padding
                                                    : song.length - delay;
    }
    return song.length > 0 ? std::optional(song) : std::nullopt;
}
