// SPDX-License-Identifier: GPL-3.0-or-later
#include "AudioCompare.h"

#include <QProcess>

#include <cmath>
#include <cstring>

namespace {
double SampleAt(const QList<float>& samples, qsizetype index)
{
    return index >= 0 && index < samples.size() ? samples.at(index) : 0.0;
}

double Decibels(double ratio)
{
    return ratio > 0 ? 10 * std::log10(ratio) : -200;
}
}  // namespace

QList<float> DecodedSamples(const QString& path)
{
    QProcess sox;
    sox.start(QStringLiteral("sox"), {QStringLiteral("--no-glob"), QStringLiteral("-V1"), path, QStringLiteral("-t"), QStringLiteral("f32"),
                                      QStringLiteral("-c"), QStringLiteral("1"), QStringLiteral("-")});
    if (!sox.waitForFinished(-1) || sox.exitStatus() != QProcess::NormalExit || sox.exitCode() != 0)
        qFatal("sox could not decode %s: %s", qPrintable(path), sox.readAllStandardError().constData());
    const QByteArray bytes = sox.readAllStandardOutput();
    QList<float> samples(bytes.size() / qsizetype(sizeof(float)));
    std::memcpy(samples.data(), bytes.constData(), samples.size() * sizeof(float));
    return samples;
}

int DelayInSamples(const QList<float>& reference, const QList<float>& signal, int maxLag)
{
    int best = 0;
    double bestSum = -HUGE_VAL;
    for (int lag = -maxLag; lag <= maxLag; ++lag) {
        double sum = 0;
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
    return Decibels(energy / error);
}
