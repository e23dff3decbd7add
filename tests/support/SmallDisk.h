// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// A tmpfs of `kilobytes` mounted at `folder` (made when missing) for the object's lifetime,
// holding no more than `inodes` files and folders (its root among them) when that is given;
// mounted() is false where this process may not mount one.
class SmallDisk {
public:
    SmallDisk(const QString& folder, int kilobytes, int inodes = 0);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool mounted() const { return mounted_; }

private:
    QString folder_;
    bool mounted_ = false;
};

// Fills the disk that holds `folder` until no byte more fits, with a file in `folder`.
void FillDisk(const QString& folder);
// Makes empty files in `folder` until its file system holds no more.
void UseAllInodes(const QString& folder);
