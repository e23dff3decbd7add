// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

// This program's process number, as it appears in the names of its working files.
qint64 OwnProcessId();

// True when what a program with this number left behind is abandoned: it is not this program
// and no process with the number runs (one we may not signal counts as running), so that
// nothing a live program still uses is ever taken.
bool ProgramHasEnded(qint64 pid);
