// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <memory>

// A layer of a child's fence that closes the files of one folder to reading, but for those it
// keeps: everything else stays as open as the child's other rules make it. The kernel's rules
// only ever open, so the layer opens every entry beside the folder's path, level by level from
// the root. A rule holds the very entry it was made on, so the layer is made again once one of
// the folders on the path has changed (a package replaced a library beside it).
class FolderReadLimit {
public:
    // The layer for `folder` keeping the entries named `kept`, shared by every child until a
    // folder on its path changes; null while it is being made, where the kernel has no Landlock,
    // the folder is missing or the layer cannot be made. The first call, and the first after a
    // change, start its making.
    static std::shared_ptr<const FolderReadLimit> Current(const QString& folder, const QStringList& kept);

    ~FolderReadLimit();
    FolderReadLimit(const FolderReadLimit&) = delete;
    FolderReadLimit& operator=(const FolderReadLimit&) = delete;

    // Applies the layer to the calling process, which must not gain privileges. Only system
    // calls, so safe between fork and exec.
    bool ApplyInChild() const noexcept;

private:
    explicit FolderReadLimit(int rulesetFd);

    int rulesetFd_;
};
