// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "batch/ConversionRequest.h"

#include <QStringList>

// What stands in the way of keeping the originals of an in-place batch in the Trash, found
// before the batch starts: a disk with no Trash folder that can be used, or a disk without room
// for the results beside the originals that stay there until the Trash is emptied (each
// result's size estimated from its bit rate and its input's length). One sentence per disk;
// empty when nothing does. The front end decides: ask, or stop.
QStringList ObstaclesToKeepingOriginals(const ConversionRequest& request);

// A number of bytes as the user reads it ("12.3 MB").
QString SizeText(qint64 bytes);
