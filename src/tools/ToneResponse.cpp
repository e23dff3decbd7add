// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/ToneResponse.h"

#include "tools/SoxCommandLine.h"

#include <cmath>
#include <complex>
#include <numbers>

namespace {
// sox's shelf: the cookbook's biquad for a shelf of `gain` dB at `centre` Hz with slope
// ShelfSlope, its gain in dB at `frequency`.
double ShelfResponse(bool low, double gain, double centre, double frequency, double sampleRate)
{
    const double a = std::pow(10.0, gain / 40);
    const double w0 = 2 * std::numbers::pi * centre / sampleRate;
    const double alpha = std::sin(w0) / 2 * std::sqrt((a + 1 / a) * (1 / ShelfSlope - 1) + 2);
    const double cosW0 = std::cos(w0);
    const double root = 2 * std::sqrt(a) * alpha;
    // The high shelf is the low one with the sign of every odd term turned.
    const double odd = low ? 1 : -1;
    const double b0 = a * ((a + 1) - odd * (a - 1) * cosW0 + root);
    const double b1 = odd * 2 * a * ((a - 1) - odd * (a + 1) * cosW0);
    const double b2 = a * ((a + 1) - odd * (a - 1) * cosW0 - root);
    const double a0 = (a + 1) + odd * (a - 1) * cosW0 + root;
    const double a1 = -odd * 2 * ((a - 1) + odd * (a + 1) * cosW0);
    const double a2 = (a + 1) + odd * (a - 1) * cosW0 - root;
    const std::complex<double> z1 = std::polar(1.0, -2 * std::numbers::pi * frequency / sampleRate);
    const std::complex<double> z2 = z1 * z1;
    return 20 * std::log10(std::abs((b0 + b1 * z1 + b2 * z2) / (a0 + a1 * z1 + a2 * z2)));
}
}  // namespace

double ToneResponse(int bass, int treble, double frequency, double sampleRate)
{
    const QStringList chain = EffectChain(bass, treble);
    double response = 0;
    for (qsizetype i = 0; i + 1 < chain.size(); i += 2) {
        const bool low = chain[i] == BassEffect;
        response += ShelfResponse(low, chain[i + 1].toDouble(), low ? BassShelfFrequency : TrebleShelfFrequency,
                                  frequency, sampleRate);
    }
    return response;
}
