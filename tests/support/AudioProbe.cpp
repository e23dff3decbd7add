// SPDX-License-Identifier: GPL-3.0-or-later
#include "AudioProbe.h"

#include "TestEnvironment.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>

namespace {
double RmsLevel(const QString& path, const QString& sincArgument)
{
    QString output;
    RunTool(QStringLiteral("sox"), {path, QStringLiteral("-n"), QStringLiteral("sinc"), sincArgument,
                                    QStringLiteral("stats")},
            &output);
    static const QRegularExpression rms(QStringLiteral("RMS lev dB\\s+(-?[\\d.]+|-inf)"));
    const QRegularExpressionMatch match = rms.match(output);
    if (!match.hasMatch())
        qFatal("sox could not measure %s: %s", qPrintable(path), qPrintable(output));
    return match.captured(1) == QStringLiteral("-inf") ? -200 : match.captured(1).toDouble();
}

int StreamEntry(const QString& path, const QString& entry)
{
    QString output;
    RunTool(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                        QStringLiteral("stream=") + entry, QStringLiteral("-of"),
                                        QStringLiteral("csv=p=0"), path},
            &output);
    return output.trimmed().toInt();
}
}  // namespace

double LowOverHighDb(const QString& path)
{
    return RmsLevel(path, QStringLiteral("-400")) - RmsLevel(path, QStringLiteral("6000"));
}

int Mp3KilobitRate(const QString& path)
{
    return StreamEntry(path, QStringLiteral("bit_rate")) / 1000;
}

int Mp3SampleRate(const QString& path)
{
    return StreamEntry(path, QStringLiteral("sample_rate"));
}

MeasuredLoudness FfmpegLoudness(const QString& path)
{
    QString output;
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
    return {lufs.captured(1).toDouble(), std::pow(10.0, peakDb.captured(1).toDouble() / 20)};
}

void MakeTwoToneMp3(const QString& path, int kbps, int seconds)
{
    const QString length = QString::number(seconds);
    MakeMp3(path,
            {length, QStringLiteral("sine"), QStringLiteral("40"), QStringLiteral("synth"), length,
             QStringLiteral("sine"), QStringLiteral("mix"), QStringLiteral("10000"), QStringLiteral("vol"),
             QStringLiteral("0.3")},
            kbps);
}
