// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/CliChoices.h"
#include "cli/PathList.h"
#include "batch/ConversionRequest.h"

#include <QList>

// The batch that the command line's choices ask for over `files`; with --keep-folders each
// result goes to the output folder followed by the folders that hold its file below the folder
// given.
ConversionRequest RequestOf(const CliChoices& choices, const QList<FileToConvert>& files);
