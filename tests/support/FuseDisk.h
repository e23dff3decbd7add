// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QTemporaryDir>

// A disk of the kind people carry music on: a file-system image of `megabytes` (in the system's
// temporary folder), attached to a loop device and mounted through FUSE at `folder` (made when
// missing) for the object's lifetime, then unmounted and detached. mounted() is false where this process cannot make
// one (no /dev/fuse, no loop device, a tool missing); Reason() then says why.
class FuseDisk {
public:
    enum class Kind {
        ExFat,             // mount.exfat-fuse: names fold case, each spelling has its own inode
        Ntfs,              // ntfs-3g: names keep their case, as it writes them
        NtfsIgnoringCase,  // lowntfs-3g -o ignore_case: names fold case, one inode for all spellings
    };

    FuseDisk(Kind kind, const QString& folder, int megabytes = 32);
    ~FuseDisk();
    FuseDisk(const FuseDisk&) = delete;
    FuseDisk& operator=(const FuseDisk&) = delete;

    bool mounted() const { return mounted_; }
    QString Reason() const { return reason_; }
    QString Folder() const { return folder_; }
    // Unplugs the disk and plugs it in again: unmounts it, detaches the image, attaches it to a
    // loop device afresh and mounts it at the same folder, so that its files get new inode
    // numbers (and the disk a new device number). False, with Reason(), when it failed.
    bool Replug();

private:
    bool ImageIsAttached() const;
    bool Attach();
    bool Mount();
    void Unmount();
    void Detach();

    Kind kind_;
    QString folder_;
    QTemporaryDir imageFolder_;  // away from `folder`'s own folder, which a test may list
    QString image_;
    QString device_;
    bool mounted_ = false;
    QString reason_;
};
