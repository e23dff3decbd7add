// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/CliChoices.h"

#include <QString>

class InterruptSignal;

// What --preview prints before it plays: the file, where, how long, and which version.
QString PreviewLine(const CliChoices& choices);

// Plays ten seconds of the file chosen for --preview through the default audio output, or until
// `interrupt` is caught. Says what it plays on `say`, and why it cannot on `complain`; returns
// the exit status.
int PlayPreview(const CliChoices& choices, const InterruptSignal& interrupt, void (*say)(const QString&),
                void (*complain)(const QString&));
