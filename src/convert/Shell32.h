// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "convert/ChildProcess.h"

#include <functional>

// Told the number of each poll cycle (from 1) while a child runs.
using WaitCounter = std::function<void(int cycle)>;

// Runs the child to its end while the window handles its events, counting the poll cycles
// through `counter` (which may be empty). Returns the child's exit code; -1 when it crashed or
// was ended.
int RunAndWait(const ChildCommand& command, const WaitCounter& counter = {});

inline constexpr int PollInterval = 100;  // ms
// Poll cycles, 100 ms each, after which a batch counts how long its latest file's children run.
inline constexpr int WaitCountStart = 50;
