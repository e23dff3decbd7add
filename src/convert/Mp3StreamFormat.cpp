// SPDX-License-Identifier: GPL-3.0-or-later
#include "convert/Mp3StreamFormat.h"

#include <QFile>

#include <taglib/mpegfile.h>
#include <taglib/mpegproperties.h>

// Reads the input's sample rate and channel count from the stream's audio properties.
std::optional<Mp3StreamFormat> ReadMp3StreamFormat(const QString& path)
{
    TagLib::MPEG::File file(QFile::encodeName(path).constData(), true, TagLib::AudioProperties::Fast);
    const TagLib::MPEG::Properties* properties = file.isValid() ? file.audioProperties() : nullptr;
    // A file TagLib cannot parse, or one whose sample rate reads as zero, yields nothing, so no
    // resampling is planned.
    if (!properties || properties->sampleRate() <= 0)
        return std::nullopt;
    return Mp3StreamFormat{properties->sampleRate(), properties->channels()};
}
