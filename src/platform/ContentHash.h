// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// What a file holds, as a strong hash of its bytes (BLAKE2b-256, as hexadecimal text): the same
// file whatever its name, inode or disk, and another file as soon as one byte differs. Nothing
// when `path` is not a regular file that can be read, or it grew while it was read.
std::optional<QByteArray> ContentHashOf(const QString& path);
