// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// What sox gave as the reason on its first "FAIL" line, or the empty text when it printed none.
// sox prints one when a write fails, and may still end with exit code 0.
QString SoxFailLine(const QByteArray& errorOutput);

// A tool's error output cut down to one line of reasonable length for the closing message.
QString ShortReason(const QByteArray& errorOutput, int exitCode);
