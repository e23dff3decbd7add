// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tags/TrackLoudness.h"
#include "platform/FileIdentity.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// A converted file that waits under its working name for the name the user sees.
struct ConvertedFile {
    QString inputPath;       // the file that was read (not a link to it)
    QString workingFile;
    QString outputPath;      // the output name, or the numbered name kept when the input cannot be replaced
    bool replacesInput = false;
    std::optional<FileIdentity> readVersion;  // the input as it was when its conversion started
    QByteArray readContent;                   // the content hash of that input, when it replaces it
    std::optional<TrackLoudness> loudness;    // the result's, measured when the input's tags give its own
    bool replacesOlderFile = false;           // the output name held an older file when it was chosen
};

// Told the result's content hash just before the result takes its input's name; returns what
// went wrong in recording it, else an empty text.
using ResultRecorder = std::function<QString(const QByteArray& resultContent)>;

// Keeps a replaced input where the user can take it back from: `keep` is told the result's
// content hash after it is recorded and before the result takes the input's name, and returns
// why it could not keep the input, else an empty text; `release` is called when the input stays
// where it is after all. Empty: the input is replaced for good.
struct InputKeeper {
    std::function<QString(const QByteArray& resultContent)> keep;
    std::function<void()> release;
};

// Called at the last moment before a result replaces its input, after every check; a test
// makes another program's change land exactly there.
using ReplaceMoment = std::function<void(const QString& inputPath)>;
void SetReplaceMomentForTests(ReplaceMoment moment);

// Why a file that changed during its conversion was not replaced.
inline const QString InputChangedReason = QStringLiteral("it changed while it was being converted; it was left as it is");

// Checks the working file and gives it its name: it must hold audio, take the input's tags
// without losing any of that audio, and last as long as its input (a result that does not may
// stand beside its input, never in its place). It is written through to the disk before and
// after it takes its name, with the input's owner, permissions and extended attributes when it
// replaces the input. Returns why the file could not be converted, else an empty text; what went
// wrong without failing the file is appended to `problems`. A result never takes a name when its
// input is no longer the version that was read (checked as the very last step before the
// input is replaced, by its content where the disk's file identities are only a hint, and once
// more in the same step as the replacement where the file system can swap two files); one that
// replaces its input is recorded through `recordResult` first, and its input kept through
// `keeper`; it is not saved when either cannot be done.
QString PromoteResult(const ConvertedFile& file, QStringList& problems, const ResultRecorder& recordResult,
                      const InputKeeper& keeper = {});

// Why writing `path` failed: that its folder's disk is full when it has run out of room there
// (sox then says only that it could not open or write a file), else `reason`.
QString ReasonOrFullDisk(const QString& reason, const QString& path);

// Why a tool failed to write in the temporary folder `folder`: that it has run out of room or
// of inodes, or cannot be written, naming the variables that move it, else `reason`.
QString ReasonOrFullTemporaryFolder(const QString& reason, const QString& folder);

// Why sox failed to write `workingFile`, keeping its clipping guard's copy in `guardFolder`: the
// file-size limit, a full disk or a full temporary folder, when one of them is the cause, else
// `soxReason`.
QString SoxFailureReason(const QString& soxReason, const QString& workingFile, const QString& guardFolder);
