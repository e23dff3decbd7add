// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Gives the MP3 at `path` a full set of tags, written in ID3v2 version `id3v2Version` (3 or 4):
// a front cover, a comment, album artist, composer, lyrics, a user text frame, a non-ASCII
// title "Ünïcødé" and the usual text frames, and an ID3v1 tag.
void WriteFullTagSet(const QString& path, int id3v2Version);

// The ID3v2 frames of the MP3 at `path` as TagLib renders them, in the tag's order.
QList<QByteArray> RenderedId3v2Frames(const QString& path);
// The ID3v2 version of the MP3 at `path`, 0 when it has no ID3v2 tag.
int Id3v2Version(const QString& path);
// The ID3v1 tag of the MP3 at `path` as TagLib renders it; empty when it has none.
QByteArray RenderedId3v1(const QString& path);
// The bytes of the MP3 at `path` from its first audio frame to the end of its audio.
QByteArray AudioBytes(const QString& path);
