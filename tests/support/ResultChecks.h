// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

class TestEnvironment;

// What the tests that list files and check every result lean on: a folder tree made from a
// few words per file, the tree as it is afterwards, and the one conversion each result must be.

// Carries out one line of a test's set-up in `root`: "mp3 PATH SECONDS HERTZ", "wav PATH
// SECONDS", "flac PATH SECONDS", "link PATH TARGET" (a symbolic link), "hardlink PATH FILE" or
// "folder PATH".
void MakeEntry(const QString& root, const QString& line);

// Every file below `folder` with its bytes, by path inside it; links by where they point.
QMap<QString, QByteArray> Tree(const QString& folder);

// The bytes of one conversion of `original` with `settings` (brevanto-cli's options), by
// brevanto-cli into a folder of its own.
QByteArray OneConversion(const TestEnvironment& environment, const QString& original, const QStringList& settings);

// Makes the files of `setup` (MakeEntry's lines) in `root`, runs brevanto-cli there with
// `settings` (the effects' options) and `arguments` and checks what it did: its summary is `summary`
// ("ROOT" standing for `root`), it exits 0, and the files below `root` are exactly `expected`:
// "PATH SOURCE" when PATH holds one conversion of SOURCE as it was made, "PATH" when PATH is as
// it was made. A `summary` that begins with "refused: " is the refusal brevanto-cli then gives
// on standard error instead, exiting 2 and changing nothing (an output folder that holds an
// input: replacing originals is --in-place's work alone); `expected` is not looked at.
void CheckResults(const TestEnvironment& environment, const QString& root, const QStringList& setup,
                  const QStringList& settings, const QStringList& arguments, const QStringList& expected, const QString& summary);
