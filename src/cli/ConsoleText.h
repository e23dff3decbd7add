// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstdio>

// The name the command line's programs speak under.
inline const QString Program = QStringLiteral("brevanto-cli");

// Writes `text` to `stream` in the system's encoding of names.
void Say(std::FILE* stream, const QString& text);
// One line on the error stream: "brevanto-cli: " and `text`.
void Complain(const QString& text);
