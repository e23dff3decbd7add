// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mp3/Mp3Frames.h"

#include <QByteArray>
#include <QString>

#include <optional>

// What an info frame with LAME's extension says of the audio frames after it: how many there
// are, and how many of their decoded samples come before the song (the encoder's delay, not
// counting the decoder's own) and after it (padding).
struct InfoFrameTiming {
    int delay = 0;
    int padding = 0;
    qint64 frames = 0;
};

// LAME's encoder delay, which sox's encoder has; a decoder adds its own on top.
constexpr int LameEncoderDelay = 576;
// The delay of the decoder's synthesis, in samples, which players that honour an info frame
// skip together with the encoder's.
constexpr int DecoderDelay = 529;

// Whether `frame`, one of the frames of the file `bytes`, is an info frame ("Xing" or "Info"):
// it describes the audio and decodes to a frame of silence.
bool IsInfoFrame(const QByteArray& bytes, const Mp3FramePosition& frame);

// The timing an info frame gives, when it carries LAME's extension (or that of an encoder that
// writes the same); nothing otherwise.
std::optional<InfoFrameTiming> ReadInfoFrameTiming(const QByteArray& bytes, const Mp3FramePosition& frame);

// Puts an info frame in front of the audio of the MP3 at `path`, which sox's encoder wrote
// from `songSamples` samples of the song followed by silence; `sourceSampleRate` is the rate of
// the audio the song came from. A frame already there is replaced. Players that honour it then
// play exactly the song's samples. Returns an empty text, or why the file could not be written.
QString AddLameInfoFrame(const QString& path, qint64 songSamples, int sourceSampleRate);
