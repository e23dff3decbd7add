// SPDX-License-Identifier: GPL-3.0-or-later
#include "convert/FileSoxRun.h"

#include "convert/DecodedSong.h"
#include "convert/LowBitrateSampleRate.h"
#include "convert/Mp3StreamFormat.h"
#include "convert/SoxCommandLine.h"

#include <cmath>

namespace {
std::optional<int> ResultSampleRate(const QString& inputPath, const QString& bitRate)
{
    // With no readable MP3 format the rate is left alone, and the result keeps the input's sample
    // count.
    const std::optional<Mp3StreamFormat> format = ReadMp3StreamFormat(inputPath);
    if (!format)
        return std::nullopt;
    // The rate text is read as a whole number, and a non-numeric text gives 0.
    return LowBitrateSampleRate(bitRate.toInt(), format->sampleRate, format->channels);
}
}  // namespace

QStringList FileSoxArguments(const QString& inputPath, const QString& target, int bass, int treble,
                             const QString& bitRate, const QString& guardFolder)
{
    return SoxArguments(inputPath, bitRate, target, EffectChain(bass, treble), guardFolder,
                        ResultSampleRate(inputPath, bitRate), SongInDecodedMp3(inputPath));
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
    // The source's sample rate is kept beside the result's count for the info frame.
    return ResultSong{samples, song->sampleRate};
}
