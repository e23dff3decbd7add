// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The program that decodes an MP3 into sox's input: 32-bit float samples, gapless by the
// input's info frame, every frame up to the last, and a plain reason when the file is not
// whole. Empty when it is not there.
QString Mp3DecoderPath();

// The decoder's samples are scaled by this factor before sox reads them, and the sox run
// undoes it behind its headroom, so that peaks up to twice full scale reach the effects.
inline constexpr double DecodedScale = 0.5;

// The decoder's arguments for the MP3 at `inputPath`, with `sampleRate` and `channels` as sox
// is told to read them; from the song's sample `start` on, at most `length` samples (0: all).
QStringList Mp3DecoderArguments(const QString& inputPath, int sampleRate, int channels, qint64 start = 0,
                                qint64 length = 0);

// What the decoder's error output says: the samples it wrote per channel, when it decoded the
// whole stream; else why it could not, in its own words (empty when it gave no reason).
std::optional<qint64> DecodedSampleCount(const QByteArray& errorOutput);
QString DecoderFailure(const QByteArray& errorOutput);
