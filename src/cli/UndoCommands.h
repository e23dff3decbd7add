// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstdio>

// --list-batches: the batches that --undo can take back, the latest first, one a line: id,
// date, settings and file count; the record's lines that are not believed are told on `err`.
// Returns the exit code.
int ListBatches(const QString& folder, std::FILE* out, std::FILE* err);

// --undo: takes back batch `id` (the last one when empty), telling each file left as it is on
// `err` and the count on `out`. Returns the exit code: 0 when every file was restored, 1 when
// one was left, 2 when no batch was taken back.
int Undo(const QString& folder, const QString& id, std::FILE* out, std::FILE* err);
