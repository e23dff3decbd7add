// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tags/TrackLoudness.h"

#include <QString>
#include <QStringList>

#include <optional>

// Why a result does not carry its input's tags as they were.
namespace TagCopyReason {
inline const QString InputUnreadable = QStringLiteral("its tags could not be read and were not copied");
inline const QString DamagedTag = QStringLiteral("its ID3v2 tag is damaged");
inline const QString ResultUnwritable = QStringLiteral("the tags could not be written to the result");
}  // namespace TagCopyReason

// Gives the MP3 `target`, which sox wrote from `source`, the tags of `source` instead of its
// own: every ID3v2 frame (in the source's ID3v2 version when that is 2.3 or 2.4), the ID3v1 tag
// and the APEv2 tag, each only when the source has it. What describes the source's encoding is
// left out: the gapless timing comment "iTunSMPB" and the MP3GAIN_UNDO, MP3GAIN_MINMAX and
// MP3GAIN_ALBUM_MINMAX values; a TLEN frame gives the target's length. An untagged source leaves
// the target untagged. Values that give the source's track loudness give the target's
// `loudness` instead; album values are left out, and so are track values when nothing was
// measured, each saying why in `problems`. Returns an empty text on success, else one of TagCopyReason: a damaged
// source tag is copied as far as it can be read, an unreadable source leaves the target untagged.
QString CopyTags(const QString& source, const QString& target, const std::optional<TrackLoudness>& loudness = std::nullopt,
                 QStringList* problems = nullptr);
