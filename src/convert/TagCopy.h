// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Why a result does not carry its input's tags as they were.
namespace TagCopyReason {
inline const QString InputUnreadable = QStringLiteral("its tags could not be read and were not copied");
inline const QString DamagedTag = QStringLiteral("its ID3v2 tag is damaged");
inline const QString ResultUnwritable = QStringLiteral("the tags could not be written to the result");
}  // namespace TagCopyReason

// Gives the MP3 `target`, which the sox passes wrote from `source`, the tags of `source`
// instead of its own: every ID3v2 frame (in the source's ID3v2 version when that is 2.3 or
// 2.4) and the ID3v1 tag, each only when the source has it. An untagged source leaves the
// target untagged. Returns an empty text on success, else one of TagCopyReason: a damaged
// source tag is copied as far as it can be read, an unreadable source leaves the target untagged.
QString CopyTags(const QString& source, const QString& target);
