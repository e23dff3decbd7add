// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The message shown when the tools cannot be used; the batch then converts nothing.
extern const QString MissingToolsMessage;

// The tools one batch runs, staged for it alone as symbolic links in the program's own folder
// inside the private temporary folder: its own "sox", which goes with it, so that a batch that
// ends never takes the sox of another that still runs; and "ffmpeg", which stays for the next
// batch.
class StagedTools {
public:
    StagedTools() = default;
    ~StagedTools();
    StagedTools(const StagedTools&) = delete;
    StagedTools& operator=(const StagedTools&) = delete;

    // Removes the folders of copies of the program that no longer run, then stages both tools;
    // an entry there that does not point at the tool found is replaced. Returns the empty text
    // when both are staged, or the message for the user when a tool is missing or sox cannot
    // read and write MP3. Throws ApplicationError when the private folder is refused or an
    // entry cannot be replaced.
    QString Stage();

    // Where the batch finds them once staged.
    const QString& Sox() const { return sox_; }
    const QString& Ffmpeg() const { return ffmpeg_; }

private:
    QString sox_;
    QString ffmpeg_;
};
