// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

// Sample-level comparisons of decoded audio, for checks of timing and fidelity.

// The samples of `path` as sox decodes it (the program's passes read their sources the same
// way), its channels mixed to one, as floating-point values.
QList<float> DecodedSamples(const QString& path);
// The same as ffmpeg decodes it, which honours an info frame's delay and padding as gapless
// players do.
QList<float> FfmpegDecodedSamples(const QString& path);

// How many samples later `signal` runs than `reference`: the lag within ±`maxLag` at which
// their cross-correlation peaks.
int DelayInSamples(const QList<float>& reference, const QList<float>& signal, int maxLag);

// The RMS level in dB (full scale 1.0) of samples `from` up to `to`; samples past the end count
// as silence.
double LevelDb(const QList<float>& samples, qsizetype from, qsizetype to);

// How far `signal`, moved `delay` samples earlier, stays from `reference` where both have
// samples: the reference's energy over the energy of the difference, in dB.
double SignalToErrorDb(const QList<float>& reference, const QList<float>& signal, int delay);
