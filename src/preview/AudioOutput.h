// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAudioDevice>
#include <QString>

#include <optional>

// What the front ends say when there is nowhere to play.
inline const QString NoAudioOutputMessage = QStringLiteral("no audio output device");

// The system's default audio output; nothing when it has none (no sound server, as on a server
// or in a container). Asks without waiting on a server that is not there.
std::optional<QAudioDevice> DefaultAudioOutput();
