// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/SoxCommandLine.h"

#include "platform/PathUtils.h"

#include <cmath>
#include <utility>

namespace {
constexpr int LargestPassChange = 20;
// Without it sox reads "[", "]", "?" and "*" in a name as a pattern of other files.
const QString NoGlob = QStringLiteral("--no-glob");

// An MP3's audio starts 1,105 samples late (the encoder's and the decoder's delay), so a result's
// last samples fall into its last frame, and sox drops an MP3's last frame when no tag follows
// it: unpadded, a result read again by sox would lack up to a frame of the song's end. One
// frame of silence keeps it: 1,152 samples at the input's own rate, or, for a result resampled
// to one of the rates below 32 kHz, whose frames hold 576 samples, the time of 576 samples at
// that rate (the padding comes before the resampling).
constexpr int FrameSamples = 1152;
constexpr int LowRateFrameSamples = 576;

QString EndPadding(std::optional<int> sampleRate)
{
    if (!sampleRate)
        return QString::number(FrameSamples) + u's';
    constexpr double Microseconds = 1e6;
    return QString::number(std::ceil(LowRateFrameSamples * Microseconds / *sampleRate) / Microseconds, 'f', 6);
}

QString Samples(qint64 count)
{
    return QString::number(count) + u's';
}

// The same silence in samples at the song's rate.
qint64 EndPaddingSamples(const DecodedSong& song, std::optional<int> sampleRate)
{
    if (!sampleRate)
        return FrameSamples;
    return (qint64(LowRateFrameSamples) * song.sampleRate + *sampleRate - 1) / *sampleRate;
}
}  // namespace

std::array<QStringList, 2> PassArguments(const QString& effect, int amount)
{
    std::array<QStringList, 2> passes;
    int previous = 0;
    for (int pass = 0; pass < 2; ++pass) {
        const int rest = (1 - pass) * LargestPassChange;
        const int target = amount > 0 ? amount - rest : amount + rest;
        if ((amount > 0 && target < 0) || (amount < 0 && target > 0))
            continue;
        const QString sign = amount > 0 ? QStringLiteral("+") : QString();
        passes[pass] = QStringList{effect, sign + QString::number(target - previous)};
        previous = target;
    }
    return passes;
}

QStringList EffectChain(int bass, int treble)
{
    QStringList effects;
    for (const auto& [effect, amount] : {std::pair{BassEffect, bass}, std::pair{TrebleEffect, treble}})
        if (amount != 0)
            for (const QStringList& step : PassArguments(effect, amount))
                effects += step;
    return effects;
}

ChildCommand FloatDecodeCommand(const QString& sox, const QString& mp3Path, const QString& rawPath)
{
    return {sox,
            {NoGlob, mp3Path, QStringLiteral("-t"), QStringLiteral("raw"), QStringLiteral("-e"),
             QStringLiteral("floating-point"), QStringLiteral("-b"), QStringLiteral("32"), rawPath},
            {},
            {FolderOfPath(rawPath)},
            ChildFence::NoFileSizeLimit,
            {mp3Path},
            true};
}

namespace {
// sox reads our decoder's samples from its standard input.
QStringList DecodedInput(int sampleRate, int channels)
{
    return {QStringLiteral("-t"), QStringLiteral("f32"), QStringLiteral("-r"), QString::number(sampleRate),
            QStringLiteral("-c"), QString::number(channels), QStringLiteral("-")};
}

// "gain -h" makes the effects' headroom and lowers again; a biquad that only multiplies undoes
// the decoder's scaling where there is room for it, unseen by the headroom count.
QStringList UndoDecodedScale(double decodedScale)
{
    return {QStringLiteral("gain"), QStringLiteral("-h"), QString::number(20 * std::log10(decodedScale), 'f', 4),
            QStringLiteral("biquad"), QString::number(1 / decodedScale), QStringLiteral("0"), QStringLiteral("0"),
            QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("0")};
}
}  // namespace

QStringList DecodedSoxArguments(int sampleRate, int channels, double decodedScale, const QString& bitRate,
                                const QString& target, const QStringList& effects, const QString& guardFolder,
                                std::optional<int> resultSampleRate)
{
    // The decoder hands over the song alone, each sample scaled down so that peaks above full
    // scale survive sox's reading. "gain -r" at the end gives back all the headroom the count
    // knows of (the decoder's scaling included) as far as the result's peak allows: the song's
    // level where the change leaves it below full scale, and a peak at full scale where the change
    // would raise it above. (sox's -G cannot do this: its headroom starts after the first effect.)
    // Without --temp the guard's copy would go to /tmp whatever TEMP or TMPDIR say.
    QStringList arguments = QStringList{NoGlob, QStringLiteral("--temp"), guardFolder} + DecodedInput(sampleRate, channels);
    if (!bitRate.isEmpty())
        arguments << QStringLiteral("-C") << bitRate;
    if (resultSampleRate)
        arguments << QStringLiteral("-r") << QString::number(*resultSampleRate);
    arguments << target << UndoDecodedScale(decodedScale) << effects << QStringLiteral("pad") << QStringLiteral("0");
    if (resultSampleRate)
        arguments << Samples((qint64(LowRateFrameSamples) * sampleRate + *resultSampleRate - 1) / *resultSampleRate)
                  << QStringLiteral("rate") << QString::number(*resultSampleRate);
    else
        arguments << Samples(FrameSamples);
    return arguments << QStringLiteral("gain") << QStringLiteral("-r");
}

QStringList PreviewSoxArguments(int sampleRate, int channels, double decodedScale, const QStringList& effects)
{
    // Floats out, so nothing is clipped or held back for a peak that is still to come; the
    // listener's side sets the level.
    return QStringList{NoGlob} + DecodedInput(sampleRate, channels)
           + QStringList{QStringLiteral("-t"), QStringLiteral("f32"), QStringLiteral("-")} + UndoDecodedScale(decodedScale)
           + effects;
}

QStringList SoxArguments(const QString& source, const QString& bitRate, const QString& target,
                         const QStringList& effects, const QString& guardFolder, std::optional<int> sampleRate,
                         const std::optional<DecodedSong>& song)
{
    // The clipping guard keeps a copy of the whole decoded audio; without --temp it would go to
    // /tmp whatever TEMP or TMPDIR say. sox stops reading an MP3 where its TLEN frame says the
    // song ends, counted from the start of the decoded audio, before which the codec's delay
    // (and an info frame's silence) comes: without --ignore-length the song's end is lost.
    QStringList arguments{NoGlob, QStringLiteral("-G"), QStringLiteral("--temp"), guardFolder,
                          QStringLiteral("--ignore-length"), source};
    if (!bitRate.isEmpty())
        arguments << QStringLiteral("-C") << bitRate;
    if (sampleRate)
        arguments << QStringLiteral("-r") << QString::number(*sampleRate);
    // The clipping guard's gain has to come before any other effect.
    arguments << target << QStringLiteral("gain");
    if (song && song->skip > 0)
        arguments << QStringLiteral("trim") << Samples(song->skip);
    arguments << effects << QStringLiteral("pad") << QStringLiteral("0");
    if (!song)
        return arguments << EndPadding(sampleRate);
    // sox may lose the source's last frame (when no tag follows it); the song's length then
    // holds a frame of silence in its place, so that the result's length is always the song's.
    const qint64 end = EndPaddingSamples(*song, sampleRate);
    return arguments << Samples(end + song->frameSamples) << QStringLiteral("trim") << QStringLiteral("0")
                     << Samples(song->length + end);
}
