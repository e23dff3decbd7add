// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The size no file that sox writes while it converts the MP3 at `inputPath` can reach, for the
// child's file-size limit, so that a sox taken over by a crafted file cannot fill the disk.
//
// The largest file of a run is the decoded audio at 4 bytes a sample (sox's guard copy, and
// the working files between passes); the MP3 result, at most 320 kbps, is smaller than that
// audio at 8 kHz in two channels (512 kbps) or more. The decoder takes one frame's samples per
// valid frame header and moves on by at least that frame's length (a free-format frame, whose
// length the header leaves open, is at least 8 bytes), so no decoder can take more samples
// than the richest run of non-overlapping frames that the headers in the file allow. That run
// is counted over every byte of the file, tags included, at two channels:
//
//     limit = 8 bytes x (samples of the richest run of frames) + 16 MiB
//
// (the 16 MiB hold file headers, the end padding and a rate converter's tail). A file that
// begins with neither an ID3v2 tag nor a frame header may be read by another of sox's readers
// (WAV, FLAC, ...), in whose formats a few bytes can stand for hours of silence: no size is
// sound for it, and it gets ChildFence::NoFileSizeLimit.
qint64 LargestSoxOutput(const QString& inputPath);
