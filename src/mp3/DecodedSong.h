// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

// Where the song lies among the samples sox decodes from an MP3, all at the MP3's own rate:
// `skip` samples come before it (an info frame's silence and the codec's delay, when an info
// frame tells them) and `length` samples are the song.
struct DecodedSong {
    qint64 skip = 0;
    qint64 length = 0;
    int sampleRate = 0;
    int frameSamples = 0;
};

// The song in the MP3 at `path`: what its info frame says, or else every sample sox decodes.
// Nothing when the file holds no MP3 audio.
std::optional<DecodedSong> SongInDecodedMp3(const QString& path);
