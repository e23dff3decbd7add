// SPDX-License-Identifier: GPL-3.0-or-later
#include "mp3/Mp3StreamFormat.h"

#include "mp3/ReadOnlyMp3File.h"

#include <taglib/mpegproperties.h>

std::optional<Mp3StreamFormat> ReadMp3StreamFormat(const QString& path)
{
    // `true` asks for audio properties, which TagLib reads with its fast setting.
    const ReadOnlyMp3File file(path, true);
    const TagLib::MPEG::Properties* properties =
        file.File() && file.File()->isValid() ? file.File()->audioProperties() : nullptr;
    // A file that TagLib opens but whose sample rate it leaves at zero counts as unreadable.
    if (!properties || properties->sampleRate() <= 0)
        return std::nullopt;
    return Mp3StreamFormat{properties->sampleRate(), properties->channels()};
}
