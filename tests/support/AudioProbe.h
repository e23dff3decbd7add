// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// How much louder the low band (below 400 Hz) is than the high band (above 6 kHz), in dB,
// measured with sox's sinc filter and stats.
double LowOverHighDb(const QString& path);

// How many dB sox's `effects` raise a sine of `frequency` Hz sampled at `sampleRate`, measured
// with sox's stats; the sine is quiet enough for 40 dB more to stay clear of clipping.
double SoxEffectsChangeDb(const QStringList& effects, double frequency, int sampleRate);

// The stream's bit rate in kb/s and its sample rate in Hz as ffprobe reads them; 0 when unreadable.
int Mp3KilobitRate(const QString& path);
int Mp3SampleRate(const QString& path);

// The EBU R128 integrated loudness in LUFS and the sample peak as a fraction of full scale, as
// ffmpeg's ebur128 and astats filters measure them.
struct MeasuredLoudness {
    double lufs = 0;
    double peak = 0;
};
MeasuredLoudness FfmpegLoudness(const QString& path);

// A two-tone MP3 for spectrum checks: 40 Hz and 10 kHz at equal level, `seconds` long.
void MakeTwoToneMp3(const QString& path, int kbps = 128, int seconds = 2);
