// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Dialogs.h"
#include "convert/ChildProcess.h"
#include "convert/ConversionRequest.h"
#include "convert/Shell32.h"

#include <QString>

// The bit rate of one MP3 file in kilobits per second, as text, read from ffmpeg's description
// of the input ("out.txt" in the private temporary folder); "128" when no bit rate is found. The
// runner counts its poll cycles through `counter` while ffmpeg runs. Failures are reported
// through `dialogs`.
QString GetBitrateOfMP3(const QString& inputPath, Dialogs& dialogs, const WaitCounter& counter = {});

// The rate of a bit-rate choice: the number of a "kbps" entry, else the probed rate of the
// input, else "128" when the input is not an existing file.
QString GetBitrateCombo(const QString& choice, const QString& inputPath, Dialogs& dialogs,
                        const WaitCounter& counter = {});

// The choice that a selected bit-rate entry's text makes: the number of a "kbps" text, else the
// input's own rate.
BitrateChoice BitrateChoiceOfEntry(const QString& text);

// The bit rate in ffmpeg's description: the second piece from the end of the last line that
// contains "Audio:", split at single spaces; empty when no line contains it.
QString BitrateInProbeOutput(const QString& probeOutput);

// The probe of one input: ffmpeg describing it on its error stream, written to `outputFile`.
ChildCommand ProbeCommand(const QString& inputPath, const QString& outputFile);

// The bit rate in the probe's output file, as BitrateInProbeOutput finds it.
QString BitrateInProbeFile(const QString& outputFile);

// `bitrate` when sox can take it as a bit rate, else "128": nothing found, or a tag text that
// happens to hold "Audio:", would break the command line.
QString UsableBitrate(const QString& bitrate);
