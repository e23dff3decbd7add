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
    commands.soxArguments =
        DecodedSoxArguments(format->sampleRate, format->channels, DecodedScale, bitRate, plan.workingResult,
                            EffectChain(request.bass, request.treble), guardFolder, commands.resultSampleRate);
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
