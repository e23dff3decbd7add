// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CliRequest.h"

ConversionRequest RequestOf(const CliChoices& choices, const QList<FileToConvert>& files)
{
    ConversionRequest request;
    request.bass = choices.bass;
    request.treble = choices.treble;
    request.bitrate = choices.bitrate;
    request.inPlace = choices.inPlace;
    request.keepOriginals = choices.keepOriginals;
    request.folder = choices.outputFolder;
    for (const FileToConvert& file : files) {
        request.files.append(file.path);
        // Folders are appended only with --keep-folders, one per file in the order of files, so
        // request.folders is either left empty or as long as request.files.
        if (choices.keepFolders)
            request.folders.append(choices.outputFolder + file.subfolder);
    }
    request.jobs = choices.jobs;
    return request;
}
