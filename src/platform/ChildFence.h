// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/FolderReadLimit.h"
#include "platform/SystemCallFilter.h"

#include <QString>
#include <QStringList>

#include <memory>

#include <sys/resource.h>

// The fence a child that reads the user's files starts in. It may read and run only the system's
// files and the paths it is given, create, write, rename or remove files only beneath the
// folders it is given, open no socket, signal
// no other process, gain no privileges, leave no core dump and write no file larger than it is
// allowed. The kernel enforces it (Landlock and seccomp); a kernel without them, or with an
// older Landlock, enforces what it knows, and the limits hold everywhere.

// The Landlock ABI version this kernel gives, or 0 when it gives none. Setting the variable
// named by NoLandlockVariable to 1 makes the program behave as on a kernel without Landlock.
int LandlockAbi();
inline constexpr char NoLandlockVariable[] = "BREVANTO_SIMULATE_NO_LANDLOCK";

// The line --version prints about the fence, each layer and what enforces it, or "none: " and
// why nothing does: "file fence: reads: Landlock ABI 7; writes: Landlock ABI 7; system calls:
// seccomp; environment: clean".
QString FileFenceLine();

// The rules of one child. Made in the program before the child is forked; the child applies
// them between fork and exec.
class ChildFence {
public:
    // `readablePaths` are files or folders the child reads besides the system's and its writable
    // folders; `writableFolders` may be empty (the child writes nothing but its open output
    // streams); `largestFile` in bytes, or NoFileSizeLimit; `readLimit`, when set, closes more
    // of the system's files.
    ChildFence(const QStringList& readablePaths, const QStringList& writableFolders, qint64 largestFile,
               std::shared_ptr<const FolderReadLimit> readLimit);
    ~ChildFence();
    ChildFence(const ChildFence&) = delete;
    ChildFence& operator=(const ChildFence&) = delete;

    static constexpr qint64 NoFileSizeLimit = -1;

    // 0 when the rules are ready, else the error number that kept them from being made.
    int Error() const;
    // Applies the rules to the calling process. Only system calls, so safe between fork and
    // exec; false when they could not be applied, and then the child must not run.
    bool ApplyInChild() const noexcept;

private:
    // Lets the child do `rights` (Landlock access bits) at `path` and beneath it.
    void Allow(const QByteArray& path, quint64 rights);

    SystemCallFilter systemCalls_;
    std::shared_ptr<const FolderReadLimit> readLimit_;
    int rulesetFd_ = -1;
    int error_ = 0;
    rlim_t largestFile_ = RLIM_INFINITY;
};
