// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/KeptOriginals.h"

#include <memory>
#include <optional>

InputKeeper KeptOriginals::For(const QString& path, const QByteArray& original)
{
    // This entry is shared by keep and release. It holds the Trash place only while keep has fully
    // succeeded, and each failed step resets it, so release then does nothing.
    auto entry = std::make_shared<std::optional<TrashEntry>>();
    const auto keep = [history = &history_, path, original, entry](const QByteArray& result) {
        QString error;
        *entry = TrashFolder::For(path).Reserve(path, QDateTime::currentDateTime(), &error);
        if (!*entry)
            return error;
        const KeptFile kept{path, original, result, **entry};
        error = history->Record(kept);
        // A failed record undoes only the reservation. A failed keep also withdraws the record,
        // undoing the steps in reverse order.
        if (!error.isEmpty()) {
            Withdraw(**entry);
            entry->reset();
            return error;
        }
        error = KeepInTrash(path, **entry, original);
        if (!error.isEmpty()) {
            Withdraw(**entry);
            history->Forget(kept);
            entry->reset();
        }
        return error;
    };
    const auto release = [history = &history_, path, original, entry] {
        if (!*entry)
            return;
        // Release undoes both the Trash place and the record, for a file whose result never took
        // its name.
        Withdraw(**entry);
        history->Forget({path, original, {}, **entry});
    };
    return {keep, release};
}
