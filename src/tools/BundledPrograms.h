// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// A program that comes with this one (the decoder, the preview): found beside the running
// program, in the installed program folder, or in the build's; empty when none is there.
QString BundledProgramPath(const QString& name);
