#pragma once

#include <QtGlobal>

// This program's process number, as it appears in the names of its working files.
qint64 OwnProcessId();

// True while a process with this number runs (or may run: one we may not signal counts as
// running), so that nothing a live program still uses is ever taken for abandoned.
bool ProcessIsRunning(qint64 pid);
