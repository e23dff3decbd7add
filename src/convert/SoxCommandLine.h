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

// What a pass writes: a working file that the file's next pass reads, or the file's MP3 result.
enum class PassOutput { Working, Result };

// The extension of a working file between passes: sox's own format, which holds what its
// effects compute bit for bit and has no length limit.
inline const QString WorkingAudioExtension = QStringLiteral(".sox");

// The arguments of one sox pass: guard against clipping, read `source`, write `target` with gain
// and the pass's effect. A working file is sox's own lossless format, so a file goes through MP3
// only once however many passes it takes. The result is MP3 at `bitRate` kbps, resampled to
// `sampleRate` after the effect when the bit rate needs a lower rate, and ends in a little
// silence so that it keeps its source's last samples.
QStringList SoxPassArguments(const QString& source, const QString& bitRate, const QString& target,
                             const QStringList& passArgument, PassOutput output,
                             std::optional<int> sampleRate = std::nullopt);
