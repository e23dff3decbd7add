// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/FolderReadLimit.h"

#include <memory>

// sox loads every format module in its folder, with the libraries each one needs, the first time
// it meets a format it does not know itself. A sox that handles only raw samples and MP3 needs
// no other, so the rest stay closed to it: that spares it a tenth of its time on a short song,
// and keeps code that never reads the user's files out of a process that does.

// The layer of a sox child's fence that leaves it only its MP3 module; null where there is none
// (yet).
std::shared_ptr<const FolderReadLimit> SoxModuleLimit();
