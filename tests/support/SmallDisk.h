// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// A tmpfs of `kilobytes` mounted at `folder` (made when missing) for the object's lifetime;
// mounted() is false where this process may not mount one.
class SmallDisk {
public:
    SmallDisk(const QString& folder, int kilobytes);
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
