// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

// What the first audio frames of an MP3 say about its stream.
struct Mp3StreamFormat {
    int sampleRate = 0;  // Hz
    int channels = 0;
};

// The stream format of the MP3 at `path`, or nothing when it cannot be read as an MP3.
std::optional<Mp3StreamFormat> ReadMp3StreamFormat(const QString& path);
