// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "batch/BatchHistory.h"
#include "batch/ResultPromotion.h"

// Keeps the originals that an in-place batch replaces in the Trash of their own disk. Each
// goes in this order: its place in the Trash is taken and described, the batch's record says
// where it goes, it gets its second name there (or, where the disk has none, a checked copy),
// and only then does the result take its name. So a kill at any moment leaves the original or
// the result at the path, and where the result stands, the original in the Trash.
class KeptOriginals {
public:
    explicit KeptOriginals(BatchHistory& history) : history_(history) {}

    // The keeper for the file at `path` that was read as `original`.
    InputKeeper For(const QString& path, const QByteArray& original);

private:
    BatchHistory& history_;
};
