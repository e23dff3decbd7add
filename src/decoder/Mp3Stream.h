// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// What the frame headers of an MP3 file say of its audio, read before it is decoded: where the
// chain of layer III frames begins and ends, and whether the file stops inside it.
struct Mp3Stream {
    std::size_t frames = 0;   // whole frames, an info frame included
    std::uint64_t samples = 0;  // in those frames but an info frame, per channel
    int sampleRate = 0;
    // The file ends inside a frame, or before the frame count that its info frame gives.
    bool truncated = false;
    // The audio is in free format, whose frames the headers give no length for: it is not
    // walked, and the library alone reads it.
    bool freeFormat = false;
    // Where the frames go on at another sample rate, that rate; 0 when they do not.
    int changedSampleRate = 0;
    // A VBRI info frame, which the library would decode as a frame of audio: its place and length.
    std::size_t vbriAt = 0;
    std::size_t vbriBytes = 0;
};

// Walks the frames of the `size` bytes at `bytes` from the first chain of two frames (or of
// one frame that ends the file) after an ID3v2 tag. No frames at all: frames is 0.
Mp3Stream WalkMp3Stream(const unsigned char* bytes, std::size_t size);

// "41.2 s": the time of `samples` at `sampleRate`, to a tenth of a second.
std::string SecondsText(std::uint64_t samples, int sampleRate);
