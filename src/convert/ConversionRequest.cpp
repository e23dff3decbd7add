// SPDX-License-Identifier: GPL-3.0-or-later
#include "convert/ConversionRequest.h"

#include "convert/BitrateEntries.h"
#include "platform/ApplicationError.h"

QString BitrateChoice::Text() const
{
    // The list's first entry stands for keeping the input's rate. Otherwise "192" reads "192
    // kbps".
    return IsSameAsInput() ? BitrateEntries.first() : kbps + QStringLiteral(" kbps");
}

QString ConversionRequest::FolderFor(int index) const
{
    // The index starts at 1. An index without its own folder falls back to the shared folder.
    return index >= 1 && index <= folders.size() ? folders.at(index - 1) : folder;
}

QString ConversionRequest::EntryWhenStarted(int index) const
{
    // When a callback is set it answers for every index, without the range check below.
    if (entryWhenStarted)
        return entryWhenStarted(index);
    if (index < 1 || index > files.size())
        throw ApplicationError(ErrorText::SubscriptOutOfRange);
    return files.at(index - 1);
}
