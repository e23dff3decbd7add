// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The frames of an ID3v2.3 or 2.4 tag, read one by one, so that one damaged frame costs that
// frame alone: each well-formed frame as its raw bytes (header and body), and the name of each
// frame whose size does not fit, in the order they stand.
struct Id3v2FrameList {
    int majorVersion = 0;
    QList<QByteArray> frames;
    QStringList damaged;
};

// The frames of the ID3v2 tag that `fileStart` (the start of a file) begins with; nothing when
// it does not begin with an ID3v2.3 or 2.4 tag that can be read frame by frame (a tag
// unsynchronised as a whole is left to the tag library).
std::optional<Id3v2FrameList> ReadId3v2Frames(const QByteArray& fileStart);
// The same for the file at `path`.
std::optional<Id3v2FrameList> ReadId3v2FramesOf(const QString& path);
