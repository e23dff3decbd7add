// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

// The system calls a child that reads the user's files may not make: it opens no socket (a pair
// of local ones excepted), connects and binds nothing, and reaches into no other process, its
// memory or the kernel's keys. Each fails with EPERM. The kernel enforces it (seccomp).

// True when the kernel filters system calls. Setting the variable named by NoSeccompVariable to 1
// makes the program behave as on a kernel without seccomp.
bool SeccompAvailable();
inline constexpr char NoSeccompVariable[] = "BREVANTO_SIMULATE_NO_SECCOMP";

class SystemCallFilter {
public:
    // Compiles the filter in the program, before the child is forked; empty without seccomp.
    SystemCallFilter();

    // 0 when the filter is ready or there is none to make, else the error number.
    int Error() const { return error_; }
    // Puts the filter on the calling process, which must not gain privileges any more. Only
    // system calls, so safe between fork and exec.
    bool ApplyInChild() const noexcept;

private:
    QByteArray program_;
    int error_ = 0;
};
