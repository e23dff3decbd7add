// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tags/TrackLoudness.h"

#include <QString>

#include <taglib/apeitem.h>
#include <taglib/id3v2frame.h>

#include <optional>

// Why a result does not carry all of its input's loudness values.
namespace LoudnessReason {
inline const QString AlbumDropped =
    QStringLiteral("its album gain was dropped: the loudness of a whole album cannot be measured from one of its files");
inline const QString Unmeasured =
    QStringLiteral("its loudness could not be measured, so its gain and peak tags were dropped");
}  // namespace LoudnessReason

// True when the MP3 at `path` gives its loudness in a tag: ReplayGain in ID3v2 user texts, RVA2
// or APEv2 items, or the "iTunNORM" comment.
bool HasLoudnessTags(const QString& path);

// What the copy of one tag value gives: the value as it was, the result's loudness, or nothing.
struct LoudnessEdit {
    bool keep = true;
    QString reason;  // why a loudness value was left out, else empty
};

// Gives a copied ID3v2 frame that states the input's track loudness the result's `loudness`
// instead, in the frame's own form: unit, letter case and number of decimals. Album values
// and, when nothing was measured, track values are left out.
LoudnessEdit UpdateLoudnessFrame(TagLib::ID3v2::Frame& frame, const std::optional<TrackLoudness>& loudness);
// The same for an APEv2 item.
LoudnessEdit UpdateLoudnessItem(const TagLib::String& key, TagLib::APE::Item& item,
                                const std::optional<TrackLoudness>& loudness);
