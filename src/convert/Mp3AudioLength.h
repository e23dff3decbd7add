// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "convert/Mp3FrameHeader.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// One frame of an MP3's audio: where it starts in the file and what its header says.
struct Mp3FramePosition {
    qsizetype at = 0;
    Mp3FrameHeader header;
};

// The frames of the MP3 file `bytes` holds, in order: every complete frame between its tags
// that the next frame follows (or the audio's end); other bytes are skipped. An info frame at
// the start is among them.
QList<Mp3FramePosition> Mp3Frames(const QByteArray& bytes);

// The bytes of the file at `path`, empty when it cannot be read.
QByteArray Mp3FileBytes(const QString& path);

// How long the audio in the MP3 at `path` lasts, in seconds, counted from the audio frames
// the file really holds (a tag's claims and a header's frame count are not trusted, so a cut
// or overwritten file shows as short). An info frame is not audio; the encoder's delay and
// padding it gives are left out when its frame count is the file's. Nothing when the file
// holds no audio frame.
std::optional<double> Mp3AudioSeconds(const QString& path);

// True when the file at `path` holds MP3 audio near where its audio should start (after an
// ID3v2 tag): two frames in a row. Files of other kinds may hold bytes that look like a frame
// here and there, which say nothing of their length.
bool StartsWithMp3Audio(const QString& path);
bool StartsWithMp3Audio(const QByteArray& bytes);

// Whether a result's length matches its input's: the passes add at most a few frames of
// codec delay and padding, while a cut result or a part of the input that could not be
// decoded takes away far more.
bool LengthsMatch(double resultSeconds, double inputSeconds);
