// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ProcessIdentity.h"

#include <cerrno>
#include <csignal>
#include <unistd.h>

qint64 OwnProcessId()
{
    return getpid();
}

bool ProgramHasEnded(qint64 pid)
{
    if (pid <= 0)
        return true;
    return pid != OwnProcessId() && kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}
