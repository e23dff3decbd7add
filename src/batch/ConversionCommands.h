// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "batch/BatchPlanner.h"
#include "batch/ConversionRequest.h"
#include "batch/FileSoxRun.h"

#include <QString>
#include <QStringList>

#include <optional>

// The command lines that convert one file: for an MP3, our decoder's, whose samples sox reads
// from its standard input; for audio of another kind, sox's alone, which reads the file itself.
struct ConversionCommands {
    QStringList decoderArguments;  // empty when sox reads the input itself
    QStringList soxArguments;
    // Where the decoder's output is known: its rate, and the result's rate when sox resamples.
    int decodedSampleRate = 0;
    std::optional<int> resultSampleRate;
};

// The commands that convert `plan`'s file as `request` asks, at `bitRate` kbps, the clipping
// guard's copy kept in `guardFolder`. The batch and the dry run both ask here, so they cannot
// differ.
ConversionCommands FileConversionCommands(const FilePlan& plan, const ConversionRequest& request,
                                          const QString& bitRate, const QString& guardFolder);

// The song in the result of those commands, once the decoder has told how many samples it
// wrote.
ResultSong DecodedResultSong(const ConversionCommands& commands, qint64 decodedSamples);
