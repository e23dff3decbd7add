// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mp3/DecodedSong.h"
#include "tools/ChildProcess.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// The effect words of the two stages.
inline const QString BassEffect = QStringLiteral("bass");
inline const QString TrebleEffect = QStringLiteral("treble");
// The effects name no frequency or width, so sox's own hold: the bass shelf centred at 100 Hz,
// the treble shelf at 3 kHz, both with slope 0.5.
inline constexpr double BassShelfFrequency = 100;
inline constexpr double TrebleShelfFrequency = 3000;
inline constexpr double ShelfSlope = 0.5;

// The two steps of a stage that changes `effect` by `amount` dB (not 0): each is empty (the
// step is left out) or the effect word and the step's amount, for example {"bass", "+15"}. No
// step changes more than 20 dB, and the amounts add up to `amount`.
std::array<QStringList, 2> PassArguments(const QString& effect, int amount);

// Every step of the bass stage, then of the treble stage (a stage whose amount is 0 has none),
// in the order sox applies them: for bass 25 and treble -5 {"bass", "+5", "bass", "+20",
// "treble", "-5"}.
QStringList EffectChain(int bass, int treble);

// The arguments of the one sox run that converts a file: guard against clipping, keeping the
// guard's copy of the audio in `guardFolder`; read all of `source`; write MP3 at `bitRate` kbps to
// `target`, resampled to `sampleRate` after the effects when the bit rate needs a lower rate;
// gain and the effects; and a little silence at the end so that the result keeps its source's
// last samples. Where the `song` in the decoded source is known, only the song is converted,
// and the result holds exactly its samples before that silence.
QStringList SoxArguments(const QString& source, const QString& bitRate, const QString& target,
                         const QStringList& effects, const QString& guardFolder,
                         std::optional<int> sampleRate = std::nullopt,
                         const std::optional<DecodedSong>& song = std::nullopt);

// The `sox` child that decodes the MP3 at `mp3Path` into `rawPath` as raw 32-bit float samples,
// writing nowhere else.
ChildCommand FloatDecodeCommand(const QString& sox, const QString& mp3Path, const QString& rawPath);

// The arguments of the one sox run that converts a song decoded by our decoder, read from sox's
// standard input as `channels` float channels at `sampleRate` Hz, each sample scaled by
// `decodedScale`: MP3 at `bitRate` kbps (none given: sox's own) into `target`, resampled to
// `resultSampleRate` after the effects when given, with a frame of silence after the song;
// peaks above full scale are kept wherever the result has room for them.
QStringList DecodedSoxArguments(int sampleRate, int channels, double decodedScale, const QString& bitRate,
                                const QString& target, const QStringList& effects, const QString& guardFolder,
                                std::optional<int> resultSampleRate);

// The arguments of a sox run that changes a piece of a song decoded by our decoder, read as for
// DecodedSoxArguments, and writes the changed samples to its standard output as `channels`
// 32-bit floats at `sampleRate` Hz, unclamped: what a conversion with these `effects` writes,
// before its level is set and it is encoded.
QStringList PreviewSoxArguments(int sampleRate, int channels, double decodedScale, const QStringList& effects);
