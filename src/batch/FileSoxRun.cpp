// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/FileSoxRun.h"

#include "mp3/DecodedSong.h"
#include "tools/LowBitrateSampleRate.h"
#include "mp3/Mp3StreamFormat.h"
#include "tools/SoxCommandLine.h"

#include <cmath>

namespace {
// Nothing comes back when the input's MP3 stream format cannot be read. Otherwise the bit rate
// text goes in as a whole number, and an empty or non-numeric text gives 0.
std::optional<int> ResultSampleRate(const QString& inputPath, const QString& bitRate)
{
    const std::optional<Mp3StreamFormat> format = ReadMp3StreamFormat(inputPath);
    if (!format)
        return std::nullopt;
    return LowBitrateSampleRate(bitRate.toInt(), format->sampleRate, format->channels);
}
}  // namespace

QStringList FileSoxArguments(const FilePlan& plan, const ConversionRequest& request, const QString& bitRate,
                             const QString& guardFolder)
{
    const QString& input = plan.sourcePath;
    // The input is read twice, once for its stream format and once for its decoded song, and both
    // go to SoxArguments. The sample rate is worked out by the same helper FileSoxResultSong uses.
    return SoxArguments(input, bitRate, plan.workingResult, EffectChain(request.bass, request.treble), guardFolder,
                        ResultSampleRate(input, bitRate), SongInDecodedMp3(input));
}

std::optional<ResultSong> FileSoxResultSong(const QString& inputPath, const QString& bitRate)
{
    const std::optional<DecodedSong> song = SongInDecodedMp3(inputPath);
    if (!song)
        return std::nullopt;
    const std::optional<int> sampleRate = ResultSampleRate(inputPath, bitRate);
    // sox's resampling gives the nearest whole number of samples.
    const qint64 samples =
        sampleRate ? std::llround(double(song->length) * *sampleRate / song->sampleRate) : song->length;
    // The rate stored is the input's own, not the result's.
    return ResultSong{samples, song->sampleRate};
}
