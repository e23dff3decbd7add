// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

#include <optional>

// What the four-byte header of an MPEG audio frame says.
struct Mp3FrameHeader {
    int bytes = 0;  // the whole frame's length; 0 for a free-format frame, whose length the header leaves open
    int samples = 0;  // per channel
    int sampleRate = 0;
    int bitRate = 0;  // kbps; 0 for the free format
    bool mpeg1 = false;  // MPEG-1 rather than MPEG-2 or 2.5
    bool mono = false;
};

// The header at `at` in the `size` bytes at `data`, or nothing when no valid header stands there.
std::optional<Mp3FrameHeader> ReadFrameHeader(const uchar* data, qsizetype size, qsizetype at);
