#include "cli/CliControls.h"

#include "convert/BitrateEntries.h"
#include "platform/ApplicationError.h"

int CliControls::BitrateIndex() const
{
    return int(BitrateEntries.indexOf(choices_.bitrateEntry));
}

QString CliControls::FileText(int index) const
{
    if (index < 1 || index > files_.size())
        throw ApplicationError(ErrorText::SubscriptOutOfRange);
    return files_.at(index - 1);
}
