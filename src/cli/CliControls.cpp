// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CliControls.h"

#include "convert/BitrateEntries.h"
#include "platform/ApplicationError.h"

// Position of the chosen bitrate text in BitrateEntries, found by indexOf on the stored entry
// text.
int CliControls::BitrateIndex() const
{
    return int(BitrateEntries.indexOf(choices_.bitrateEntry));
}

QString CliControls::OutputFolderTextFor(int index) const
{
    if (!choices_.keepFolders)
        return OutputFolderText();
    // The output folder is followed directly by the subfolder, e.g. "out/" and "live/2019/" give
    // "out/live/2019/"; File throws for an index outside 1 to FileCount.
    return OutputFolderText() + File(index).subfolder;
}

const FileToConvert& CliControls::File(int index) const
{
    // Indexes count from 1, so 0 or anything above the count throws before at() is reached.
    if (index < 1 || index > files_.size())
        throw ApplicationError(ErrorText::SubscriptOutOfRange);
    return files_.at(index - 1);
}
