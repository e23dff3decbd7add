// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

// How long the audio in the MP3 at `path` lasts, in seconds, counted from the audio frames
// the file really holds (a tag's claims and a header's frame count are not trusted, so a cut
// or overwritten file shows as short). An info frame is not audio; the encoder's delay and
// padding it gives are left out when its frame count is the file's. Nothing when the file
// holds no audio frame.
std::optional<double> Mp3AudioSeconds(const QString& path);

// Whether `seconds` of audio are far too few for the file at `path`, which is no audio of a
// kind that announces itself: even at the highest rate of MPEG audio its bytes hold far more.
// Bytes that are no song may hold something a reader takes for a frame or two.
bool FarTooShortForItsSize(const QString& path, double seconds);

// Whether a result's length matches its input's: the passes add at most a few frames of
// codec delay and padding, while a cut result or a part of the input that could not be
// decoded takes away far more.
bool LengthsMatch(double resultSeconds, double inputSeconds);
