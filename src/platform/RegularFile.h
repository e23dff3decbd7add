// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// A user's file is read only when it is a regular file: a named pipe would keep its reader
// waiting for ever, and a device such as /dev/zero never ends.

// Why the thing at `path` (links followed) is not read as a file, such as "not a regular file
// but a named pipe"; empty when it is a regular file or cannot be looked at, which its readers
// then report in their own words.
QString NotRegularFileReason(const QString& path);

// Opens `file` on the regular file at `path` for reading only, without waiting on whatever
// stands at that name; false when it is not a regular file or cannot be opened.
bool OpenRegularFile(QFile& file, const QString& path);

// The same, as a descriptor of this process's own (closed on exec) for libraries that take
// one; -1 when it cannot be opened.
int OpenRegularFileDescriptor(const QString& path);

// The bytes of the regular file at `path`, no more than it held when it was opened (it may
// grow meanwhile); empty when it cannot be read.
QByteArray ReadRegularFile(const QString& path);
