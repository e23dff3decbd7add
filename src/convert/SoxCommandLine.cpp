/*
 * Builds sox arguments: PassArguments splits one stage's dB amount between two passes, and
 * SoxPassArguments lays out a single pass's command line.
 */
#include "convert/SoxCommandLine.h"

namespace {
constexpr int LargestPassChange = 20;
}  // namespace

std::array<QStringList, 2> PassArguments(const QString& effect, int amount)
{
    std::array<QStringList, 2> passes;
    int previous = 0;
    for (int pass = 0; pass < 2; ++pass) {
        const int rest = (1 - pass) * LargestPassChange;
        // The second pass aims at the full amount and the first at 20 dB short of it. For +30,
        // pass 0 aims at +10 and gets "+10"; pass 1 aims at +30 and gets "+20".
        const int target = amount > 0 ? amount - rest : amount + rest;
        // For +15 the first aim, -5, lies past zero, so that pass stays empty.
        if ((amount > 0 && target < 0) || (amount < 0 && target > 0))
            continue;
        // Negative amounts already carry their "-" from QString::number.
        const QString sign = amount > 0 ? QStringLiteral("+") : QString();
        passes[pass] = QStringList{effect, sign + QString::number(target - previous)};
        previous = target;
    }
    return passes;
}

QStringList SoxPassArguments(const QString& source, const QString& bitRate, const QString& target,
                             const QStringList& passArgument, std::optional<int> sampleRate)
{
    // Without --no-glob sox reads "[", "]", "?" and "*" in a name as a pattern of other files.
    QStringList arguments{QStringLiteral("--no-glob"), QStringLiteral("-G"), source, QStringLiteral("-C"), bitRate};
    // The -r comes after the input and before the target, so it applies to the output.
    if (sampleRate)
        arguments << QStringLiteral("-r") << QString::number(*sampleRate);
    return arguments << target << QStringLiteral("gain") << passArgument;
}
