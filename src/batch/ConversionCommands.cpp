// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/ConversionCommands.h"

#include "tools/LowBitrateSampleRate.h"
#include "tools/Mp3Decoder.h"
#include "mp3/Mp3Frames.h"
#include "tools/SoxCommandLine.h"

#include <cmath>

namespace {
// What the decoder is told to write, and sox to read, for a file that holds no frame to tell.
constexpr int UnknownSampleRate = 44100;
constexpr int UnknownChannels = 2;

// One frame of silence after the song keeps its last samples in the result's last frame: 1,152
// samples, or for a result resampled to a rate below 32 kHz, whose frames hold 576, their time.
constexpr qint64 FrameSamples = 1152;
constexpr qint64 LowRateFrameSamples = 576;

struct DecodedFormat {
    int sampleRate = UnknownSampleRate;
    int channels = UnknownChannels;
};

// MP3 audio, and a file named as MP3 that is no other kind of audio (empty, a tag alone,
// damaged), go to the decoder, which says what is wrong with them; other audio (MPEG layers I
// and II among it) goes to sox's own readers.
std::optional<DecodedFormat> Mp3Format(const QByteArray& bytes, const QString& name)
{
    const bool mp3Audio = StartsWithMp3Audio(bytes);
    if (!mp3Audio && (StartsAsOtherAudio(bytes) || !name.endsWith(QStringLiteral(".mp3"), Qt::CaseInsensitive)))
        return std::nullopt;
    const QList<Mp3FramePosition> frames = Mp3Frames(bytes);
    if (frames.isEmpty())
        return DecodedFormat{};
    constexpr int LayerIIIBits = 1;
    if (mp3Audio && ((uchar(bytes[frames.first().at + 1]) >> 1) & 3) != LayerIIIBits)
        return std::nullopt;
    const Mp3FrameHeader& first = frames.first().header;
    return DecodedFormat{first.sampleRate, first.mono ? 1 : 2};
}

QString Samples(qint64 count)
{
    return QString::number(count) + u's';
}
}  // namespace

ConversionCommands FileConversionCommands(const FilePlan& plan, const ConversionRequest& request,
                                          const QString& bitRate, const QString& guardFolder)
{
    ConversionCommands commands;
    const std::optional<DecodedFormat> format = Mp3Format(Mp3FileBytes(plan.sourcePath), plan.inputPath);
    if (!format) {
        commands.soxArguments = FileSoxArguments(plan, request, bitRate, guardFolder);
        return commands;
    }
    commands.decodedSampleRate = format->sampleRate;
    commands.resultSampleRate = LowBitrateSampleRate(bitRate.toInt(), format->sampleRate, format->channels);
    commands.decoderArguments = Mp3DecoderArguments(plan.sourcePath, format->sampleRate, format->channels);
    const QString rate = QString::number(format->sampleRate);
    // The decoder hands over the song alone, each sample halved so that peaks above full scale
    // survive sox's reading. "gain -h" makes the effects' headroom and halves again; a biquad
    // that only doubles undoes the decoder's halving where there is room for it, unseen by the
    // headroom count; so "gain -r" at the end gives back all the headroom the count knows of
    // (the halving included) as far as the result's peak allows: the song's level where the
    // change leaves it below full scale, and a peak at full scale where the change would raise
    // it above. (sox's -G cannot do this: its headroom starts after the first effect.)
    // Without --no-glob sox reads "[", "]", "?" and "*" in a name as a pattern of other files;
    // without --temp the guard's copy would go to /tmp whatever TEMP or TMPDIR say.
    QStringList& sox = commands.soxArguments;
    sox << QStringLiteral("--no-glob") << QStringLiteral("--temp") << guardFolder << QStringLiteral("-t")
        << QStringLiteral("f32") << QStringLiteral("-r") << rate << QStringLiteral("-c")
        << QString::number(format->channels) << QStringLiteral("-");
    if (!bitRate.isEmpty())
        sox << QStringLiteral("-C") << bitRate;
    if (commands.resultSampleRate)
        sox << QStringLiteral("-r") << QString::number(*commands.resultSampleRate);
    sox << plan.workingResult << QStringLiteral("gain") << QStringLiteral("-h")
        << QString::number(20 * std::log10(DecodedScale), 'f', 4) << QStringLiteral("biquad")
        << QString::number(1 / DecodedScale) << QStringLiteral("0") << QStringLiteral("0") << QStringLiteral("1")
        << QStringLiteral("0") << QStringLiteral("0") << EffectChain(request.bass, request.treble) << QStringLiteral("pad")
        << QStringLiteral("0");
    if (commands.resultSampleRate) {
        const qint64 padding = (LowRateFrameSamples * format->sampleRate + *commands.resultSampleRate - 1)
                               / *commands.resultSampleRate;
        sox << Samples(padding) << QStringLiteral("rate") << QString::number(*commands.resultSampleRate);
    } else {
        sox << Samples(FrameSamples);
    }
    sox << QStringLiteral("gain") << QStringLiteral("-r");
    return commands;
}

ResultSong DecodedResultSong(const ConversionCommands& commands, qint64 decodedSamples)
{
    // sox's resampling gives the nearest whole number of samples.
    const qint64 samples = commands.resultSampleRate
                               ? std::llround(double(decodedSamples) * *commands.resultSampleRate
                                              / commands.decodedSampleRate)
                               : decodedSamples;
    return ResultSong{samples, commands.decodedSampleRate};
}
