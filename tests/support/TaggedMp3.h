// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

// Gives the MP3 at `path` a full set of tags, written in ID3v2 version `id3v2Version` (3 or 4):
// a front cover, a comment, album artist, composer, lyrics, a user text frame, a non-ASCII
// title "Ünïcødé" and the usual text frames, and an ID3v1 tag.
void WriteFullTagSet(const QString& path, int id3v2Version);

// Adds to the tags of the MP3 at `path` (ID3v2 version `id3v2Version`) what describes its
// encoding: a gapless timing comment "iTunSMPB", the user texts MP3GAIN_UNDO and
// MP3GAIN_MINMAX, a TLEN frame of 999999 ms, and an APEv2 tag with a catalogue number and
// MP3GAIN_UNDO.
void AddEncodingFrames(const QString& path, int id3v2Version);
// Adds loudness values as a scanner writes them, its keys in upper or lower case: ReplayGain
// track gain "-6.54 dB", track peak "0.987654" and album gain "-5.00 dB" as ID3v2 user texts,
// an RVA2 "track" frame and an RVA2 "album" frame (2.4 only), a "iTunNORM" comment, and APEv2 track
// gain "+1.23 dB", track peak "0.500000" and album peak "0.600000".
void AddLoudnessTags(const QString& path, int id3v2Version, bool lowerCase);
// The text of the user text frame or comment named `description` (exactly); empty when none.
QString UserText(const QString& path, const QString& description);
QString CommentText(const QString& path, const QString& description);
// The master volume adjustments in dB of the RVA2 frames, by identification.
QMap<QString, double> Rva2Gains(const QString& path);
// The text of the first frame `id` of the MP3 at `path`; empty when there is none.
QString Id3v2Text(const QString& path, const char* id);
// The APEv2 items of the MP3 at `path`, key to text.
QMap<QString, QString> ApeItems(const QString& path);

// The ID3v2 frames of the MP3 at `path` as TagLib renders them, in the tag's order.
QList<QByteArray> RenderedId3v2Frames(const QString& path);
// The ID3v2 version of the MP3 at `path`, 0 when it has no ID3v2 tag.
int Id3v2Version(const QString& path);
// The ID3v1 tag of the MP3 at `path` as TagLib renders it; empty when it has none.
QByteArray RenderedId3v1(const QString& path);
// The bytes of the MP3 at `path` from its first audio frame to the end of its audio.
QByteArray AudioBytes(const QString& path);
