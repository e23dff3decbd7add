// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The message shown when the tools cannot be used; the batch then converts nothing.
extern const QString MissingToolsMessage;

// Stages the installed sox and ffmpeg in this program's own folder inside the private
// temporary folder as symbolic links named "sox" and "ffmpeg", after removing the folders of
// copies of the program that no longer run; an entry there that does not point at the tool found is replaced.
// Returns the empty text when both are staged, or the message for the user when a tool is
// missing or sox cannot read and write MP3. Throws ApplicationError when the private folder is
// refused or an entry cannot be replaced.
QString DeployTools();

// Removes the staged sox; the staged ffmpeg stays for the next batch. Never fails.
void RemoveSoxTools();

// Where the batch and the probe find the staged tools.
QString StagedSoxPath();
QString StagedFfmpegPath();
