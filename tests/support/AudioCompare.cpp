// SPDX-License-Identifier: GPL-3.0-or-later
#include "AudioCompare.h"

#include <QProcess>

#include <cmath>
#include <cstring>

namespace {
// Reads outside the list count as silence, so a range may run past either end: with 100 samples,
// index -1 or index 100 both give 0.0.
double SampleAt(const QList<float>& samples, qsizetype index)
{
    return index >= 0 && index < samples.size() ? samples.at(index) : 0.0;
}

// Uses 10·log10 because callers pass ratios of energies, not amplitudes, so 0.01 gives -20 dB;
// zero or a negative ratio gives the floor -200 instead of minus infinity.
double Decibels(double ratio)
{
    return ratio > 0 ? 10 * std::log10(ratio) : -200;
}
}  // namespace

namespace {
// The one-channel floating-point samples that `program` writes to its output.
QList<float> SamplesFrom(const QString& program, const QStringList& arguments, const QString& path)
{
    QProcess decoder;
    decoder.start(program, arguments);
    // Waits with no time limit; a crash or a nonzero exit aborts the test with the decoder's error
    // output.
    if (!decoder.waitForFinished(-1) || decoder.exitStatus() != QProcess::NormalExit || decoder.exitCode() != 0)
        qFatal("%s could not decode %s: %s", qPrintable(program), qPrintable(path),
               decoder.readAllStandardError().constData());
    const QByteArray bytes = decoder.readAllStandardOutput();
    // Bytes are copied as they are, so they are read in the host's byte order, and a trailing
    // partial float is dropped: 10 bytes give 2 samples.
    QList<float> samples(bytes.size() / qsizetype(sizeof(float)));
    std::memcpy(samples.data(), bytes.constData(), samples.size() * sizeof(float));
    return samples;
}
}  // namespace

QList<float> DecodedSamples(const QString& path)
{
    // --no-glob keeps the path literal, -V1 limits sox's messages to failures, and "-t f32 -c 1 -"
    // writes raw one-channel floats to standard output.
    return SamplesFrom(QStringLiteral("sox"),
                       {QStringLiteral("--no-glob"), QStringLiteral("-V1"), path, QStringLiteral("-t"),
                        QStringLiteral("f32"), QStringLiteral("-c"), QStringLiteral("1"), QStringLiteral("-")},
                       path);
}

QList<float> FfmpegDecodedSamples(const QString& path)
{
    // The "file:" prefix makes ffmpeg read the path as a plain file even when it holds a colon.
    return SamplesFrom(QStringLiteral("ffmpeg"),
                       {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), QStringLiteral("file:") + path,
                        QStringLiteral("-ac"), QStringLiteral("1"), QStringLiteral("-f"), QStringLiteral("f32le"),
                        QStringLiteral("-")},
                       path);
}

int DelayInSamples(const QList<float>& reference, const QList<float>& signal, int maxLag)
{
    int best = 0;
    // Starting at -HUGE_VAL lets the first lag win even when every sum is negative; the strict
    // comparison keeps the earlier lag on a tie.
    double bestSum = -HUGE_VAL;
    for (int lag = -maxLag; lag <= maxLag; ++lag) {
        double sum = 0;
        // Starting at max(0, -lag) keeps index + lag from going below zero: for lag -3 the sum
        // starts at index 3.
        for (qsizetype index = std::max<qsizetype>(0, -lag); index < reference.size() && index + lag < signal.size();
             ++index)
            sum += double(reference.at(index)) * signal.at(index + lag);
        if (sum > bestSum) {
            bestSum = sum;
            best = lag;
        }
    }
    return best;
}

double LevelDb(const QList<float>& samples, qsizetype from, qsizetype to)
{
    double energy = 0;
    for (qsizetype index = from; index < to; ++index)
        energy += SampleAt(samples, index) * SampleAt(samples, index);
    // The divisor is at least 1, so an empty range gives zero energy and so -200 rather than a
    // division by zero; a constant 0.5 gives about -6.02 dB.
    return Decibels(energy / double(std::max<qsizetype>(1, to - from)));
}

double SignalToErrorDb(const QList<float>& reference, const QList<float>& signal, int delay)
{
    double energy = 0;
    double error = 0;
    for (qsizetype index = std::max(0, -delay); index < reference.size() && index + delay < signal.size(); ++index) {
        const double difference = reference.at(index) - signal.at(index + delay);
        energy += double(reference.at(index)) * reference.at(index);
        error += difference * difference;
    }
    // Identical signals give zero error, and so an infinite ratio and infinite dB.
    return Decibels(energy / error);
}
