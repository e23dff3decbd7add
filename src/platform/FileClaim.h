// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/FileIdentity.h"

#include <QString>

// One run's claim on one file while it works on it: a lock on a byte of a shared lock file,
// at a place that the file's device and inode choose, so that every path to the file (a link,
// another spelling) meets the same lock. The kernel lets it go when the claim is dropped or
// its program ends, however it ends. Two claims on one file exclude each other also within
// one program.
class FileClaim {
public:
    enum class State { Held, TakenByAnother, Failed };

    FileClaim() = default;
    ~FileClaim();
    FileClaim(const FileClaim&) = delete;
    FileClaim& operator=(const FileClaim&) = delete;

    // Tries to claim `file` in the lock file `lockFile` (made when missing); does not wait.
    // Failed tells that the lock file could not be used: Error() says why.
    State TryClaim(const QString& lockFile, const FileIdentity& file);
    // Lets the claim go.
    void Release();
    const QString& Error() const { return error_; }

private:
    int descriptor_ = -1;
    QString error_;
};
