// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "batch/ConversionRequest.h"

#include <QString>
#include <QStringList>

// What one run of brevanto-cli was asked to do, checked and with every path made absolute.
struct CliChoices {
    int bass = 0;
    int treble = 0;
    BitrateChoice bitrate;
    bool inPlace = false;
    QString outputFolder;   // ends in "/"; empty with inPlace
    QString extension;      // of the files a folder scan lists
    QStringList paths;      // the files and folders given, in their order
    int jobs = 1;           // files converted at once
    bool keepFolders = false;   // results keep the folders below each folder given
    bool skipExisting = false;  // a file whose result exists is not converted
    bool all = false;           // a folder scan lists hidden and backup files too
    bool dryRun = false;
    bool quiet = false;
    bool json = false;          // the summary as JSON
    bool keepOriginals = true;  // in place, the replaced originals go to the Trash
    bool undo = false;          // take a batch back instead of converting
    QString undoId;             // the batch to take back; empty for the last one
    bool listBatches = false;   // list the batches that can be taken back instead of converting
    bool preview = false;       // play paths' one file instead of converting
    double previewAt = 0;       // seconds into the song
    bool previewOriginal = false;  // play it unchanged
};
