// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Why a file was not converted, as the user is told it: one short sentence in the user's own
// terms ("not an MP3 file", "damaged after 12.4 s", "no space left on the disk of /music"),
// whatever tool or check gave the reason. A reason that is plain already stays as it is.
QString PlainReason(const QString& reason);
