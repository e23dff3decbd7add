// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "convert/BatchInterfaces.h"
#include "convert/ChildProcess.h"

#include <QByteArray>
#include <QString>

// Runs the child to its end while the window handles its events, counting on the main
// window's caption ("Please wait.. " and the cycle number); the caption reads "Progress Bar"
// afterwards. Returns the child's exit code; -1 when it crashed or was ended.
int RunAndWait(const ChildCommand& command, BatchProgress& mainBar);

// Runs the child to its end; after the first 50 cycles the caption counts behind `label`, and
// the value moves on from `startValue` without passing the end of the file's share of the bar.
// `bar` may be null: then nothing is drawn. `errorOutput`, when given, receives the child's
// error stream. Returns as RunAndWait does.
int RunAndWaitWithProgress(const ChildCommand& command, BatchProgress* bar, const QString& label, int startValue,
                           int fileCount, QByteArray* errorOutput = nullptr);

// The caption behind `label` at poll cycle `counter` (from 50 on), as the second runner shows it.
QString WaitCaption(const QString& label, int counter);

// The bar's value at a cycle whose (counter - 50) is a whole multiple of 150.
double ProgressValueAtCycle(int counter, int startValue, int fileCount);

// Poll cycles, 100 ms each, before the second runner counts on the caption.
inline constexpr int CaptionCycle = 50;
inline constexpr int PollInterval = 100;  // ms
