// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Where one input's result goes: the output folder text, or the input's folder followed by
// "/", joined by plain concatenation.
QString ResultFolder(const QString& inputPath, bool saveToFolder, const QString& folderText);

// The output name: the result folder, the input's name without its extension, `number` when it
// is not empty, and ".mp3"; cleaned of doubled separators.
QString OutputPath(const QString& resultFolder, const QString& inputPath, const QString& number = {});

// True when both paths name the same existing file, as the file system decides (links included).
bool IsSameFile(const QString& path, const QString& other);

// True when the output name stands for the input: the same file, or the input's own name with
// its extension in other letter case ("Song.MP3" for "Song.mp3"), which was one file where
// names ignore case and must not land on another song of the user's here.
bool OutputNamesTheInput(const QString& outputPath, const QString& inputPath);

// True when anything at all stands at `path`, a dangling symbolic link included.
bool PathIsTaken(const QString& path);

// The first numbered output name (song1.mp3, song2.mp3, ...) that nothing stands at and that
// is not `claimed` by another result.
QString FreeNumberedOutputPath(const QString& resultFolder, const QString& inputPath,
                               const std::function<bool(const QString&)>& claimed);
