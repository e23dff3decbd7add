// SPDX-License-Identifier: GPL-3.0-or-later
#include "AudioProbe.h"

#include "TestEnvironment.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>

namespace {
// The RMS level in dB that sox's stats tells at the end of the sox run with `arguments`.
double SoxRmsLevel(const QStringList& arguments)
{
    QString output;
    // "stats" goes last, so it measures what every effect before it has made.
    RunTool(QStringLiteral("sox"), arguments + QStringList{QStringLiteral("stats")}, &output);
    static const QRegularExpression rms(QStringLiteral("RMS lev dB\\s+(-?[\\d.]+|-inf)"));
    const QRegularExpressionMatch match = rms.match(output);
    if (!match.hasMatch())
        qFatal("sox could not measure %s: %s", qPrintable(arguments.join(u' ')), qPrintable(output));
    // sox reports silence as -inf, which is mapped to -200.
    return match.captured(1) == QStringLiteral("-inf") ? -200 : match.captured(1).toDouble();
}

double RmsLevel(const QString& path, const QString& sincArgument)
{
    // "-n" throws the output away; in sox's sinc, "-400" keeps what lies below 400 Hz and "6000"
    // keeps what lies above 6 kHz.
    return SoxRmsLevel({path, QStringLiteral("-n"), QStringLiteral("sinc"), sincArgument});
}

// The level of a quiet sine of `frequency` Hz after `effects`, without their first half second,
// in which the filters settle.
double SineLevelAfter(double frequency, int sampleRate, const QStringList& effects)
{
    // The first "-n" is a null input that synth fills for one second, the second a null output;
    // vol 0.001 sets the sine 60 dB below full scale, and trim comes after the effects so that it
    // drops their settling time.
    return SoxRmsLevel(QStringList{QStringLiteral("-r"), QString::number(sampleRate), QStringLiteral("-n"),
                                   QStringLiteral("-n"), QStringLiteral("synth"), QStringLiteral("1"),
                                   QStringLiteral("sine"), QString::number(frequency), QStringLiteral("vol"),
                                   QStringLiteral("0.001")}
                       + effects + QStringList{QStringLiteral("trim"), QStringLiteral("0.5")});
}

int StreamEntry(const QString& path, const QString& entry)
{
    QString output;
    // csv=p=0 prints the bare value without the entry's name.
    RunTool(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                        QStringLiteral("stream=") + entry, QStringLiteral("-of"),
                                        QStringLiteral("csv=p=0"), path},
            &output);
    // Empty or non-numeric output reads as 0, and so do values on several lines, as two streams
    // give.
    return output.trimmed().toInt();
}
}  // namespace

double LowOverHighDb(const QString& path)
{
    return RmsLevel(path, QStringLiteral("-400")) - RmsLevel(path, QStringLiteral("6000"));
}

double SoxEffectsChangeDb(const QStringList& effects, double frequency, int sampleRate)
{
    // Subtracting the same sine's level without effects cancels the sine's own level: -63 dB after
    // the effects against -69 dB without gives +6.
    return SineLevelAfter(frequency, sampleRate, effects) - SineLevelAfter(frequency, sampleRate, {});
}

int Mp3KilobitRate(const QString& path)
{
    // Integer division truncates: 127999 b/s reads as 127.
    return StreamEntry(path, QStringLiteral("bit_rate")) / 1000;
}

int Mp3SampleRate(const QString& path)
{
    return StreamEntry(path, QStringLiteral("sample_rate"));
}

MeasuredLoudness FfmpegLoudness(const QString& path)
{
    QString output;
    // ebur128 prints a summary holding the integrated loudness, and astats limited to the overall
    // Peak_level prints that one level.
    RunTool(QStringLiteral("ffmpeg"), {QStringLiteral("-hide_banner"), QStringLiteral("-nostats"), QStringLiteral("-i"),
                                       path, QStringLiteral("-af"),
                                       QStringLiteral("ebur128,astats=measure_overall=Peak_level:measure_perchannel=none"),
                                       QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")},
            &output);
    static const QRegularExpression integrated(QStringLiteral("Integrated loudness:\\s+I:\\s+(-?[\\d.]+) LUFS"));
    static const QRegularExpression peak(QStringLiteral("Peak level dB: (-?[\\d.]+)"));
    const QRegularExpressionMatch lufs = integrated.match(output);
    const QRegularExpressionMatch peakDb = peak.match(output);
    if (!lufs.hasMatch() || !peakDb.hasMatch())
        qFatal("ffmpeg could not measure %s: %s", qPrintable(path), qPrintable(output));
    // The peak in dB becomes a fraction of full scale by 10^(dB/20): -6.02 gives about 0.5.
    return {lufs.captured(1).toDouble(), std::pow(10.0, peakDb.captured(1).toDouble() / 20)};
}

void MakeTwoToneMp3(const QString& path, int kbps, int seconds)
{
    const QString length = QString::number(seconds);
    // The second synth's "mix" adds the 10 kHz sine onto the 40 Hz one instead of replacing it;
    // vol 0.3 keeps the two tones' summed peak at 0.6.
    MakeMp3(path,
            {length, QStringLiteral("sine"), QStringLiteral("40"), QStringLiteral("synth"), length,
             QStringLiteral("sine"), QStringLiteral("mix"), QStringLiteral("10000"), QStringLiteral("vol"),
             QStringLiteral("0.3")},
            kbps);
}
