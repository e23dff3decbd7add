// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QUrl;

// A file name here is a run of bytes, most often UTF-8; the program works with texts. Qt
// turns bytes that are not UTF-8 into U+FFFD, which makes "b\xff.mp3" read as the name of
// another file, "b\xef\xbf\xbd.mp3". These functions decode a name so that it never reads as
// another file's: UTF-8 becomes its text, and each byte that is not part of valid UTF-8
// becomes a lone surrogate (U+DC80 to U+DCFF, U+DC00 plus the byte), which valid UTF-8 never
// gives. Such a text names its file only through EncodeNativeName.

QString DecodeNativeName(const QByteArray& name);
// The bytes that DecodeNativeName read `name` from, also the bytes to print a text that holds
// names. A lone surrogate that no name decodes to becomes U+FFFD, as Qt writes it; a text
// with one is not exact, so nothing converts the file it may then name.
QByteArray EncodeNativeName(const QString& name);
// Whether `path` holds no lone surrogate, so that it is the same name wherever it is passed as
// text (Qt's file classes, the tools' command lines, the tags library).
bool NameIsExact(const QString& path);

// What a path names, looked up by its exact bytes.
struct PathStatus {
    bool exists = false;  // links followed
    bool isFolder = false;
    bool isFile = false;  // a regular file
    bool isLink = false;  // the path itself is a symbolic link
};
PathStatus StatusOfPath(const QString& path);

// The program's arguments, from the program's name on, as DecodeNativeName reads them.
QStringList NativeArguments(int argc, const char* const* argv);
// The path of a local file's URL, as DecodeNativeName reads its bytes.
QString LocalFileOfUrl(const QUrl& url);
