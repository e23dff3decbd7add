// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mp3/Mp3FrameHeader.h"

#include <QByteArray>
#include <QList>
#include <QString>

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

// True when the file at `path` holds MP3 audio near where its audio should start (after an
// ID3v2 tag): two frames in a row. Files of other kinds may hold bytes that look like a frame
// here and there, which say nothing of their length.
bool StartsWithMp3Audio(const QString& path);
// True when `bytes` begin as audio of another kind announces itself (WAV, FLAC, Ogg, AIFF, AU).
bool StartsAsOtherAudio(const QByteArray& bytes);
bool StartsWithMp3Audio(const QByteArray& bytes);
