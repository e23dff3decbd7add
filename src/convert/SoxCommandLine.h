#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// The effect words of the two stages.
inline const QString BassEffect = QStringLiteral("bass");
inline const QString TrebleEffect = QStringLiteral("treble");

// The two passes of a stage that changes `effect` by `amount` dB (not 0): each is empty (the
// pass is not run) or the effect word and the pass's amount, for example {"bass", "+15"}. No pass
// changes more than 20 dB, and the amounts add up to `amount`.
std::array<QStringList, 2> PassArguments(const QString& effect, int amount);

// The arguments of one sox pass: guard against clipping, read `source`, write `target` as MP3
// at `bitRate` kbps, with gain and the pass's effect. With `sampleRate` the result is resampled
// to it after the effect, for bit rates that the input's own rate cannot carry.
QStringList SoxPassArguments(const QString& source, const QString& bitRate, const QString& target,
                             const QStringList& passArgument, std::optional<int> sampleRate = std::nullopt);
