// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "batch/BatchPlanner.h"
#include "batch/ConversionRequest.h"

#include <QString>
#include <QStringList>

#include <optional>

// The arguments of the one sox run that converts `plan`'s file into its working result with
// `request`'s bass and treble change at `bitRate` kbps (no rate given: sox's own), the clipping
// guard's copy kept in `guardFolder`. The result is resampled, after every effect, when the bit
// rate cannot be written at the input's own rate. The batch and the dry run both ask here, so
// they cannot differ.
QStringList FileSoxArguments(const FilePlan& plan, const ConversionRequest& request, const QString& bitRate,
                             const QString& guardFolder);

// The song that run writes into its result: its samples at the result's rate, and the rate
// of the input it came from.
struct ResultSong {
    qint64 samples = 0;
    int sourceSampleRate = 0;
};

// The song in the result of that run at `bitRate`; nothing when the input holds no MP3 audio.
std::optional<ResultSong> FileSoxResultSong(const QString& inputPath, const QString& bitRate);
