// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// True when `path` (links followed) is on one of the kernel's own file systems: /proc, /sys,
// cgroups, debugging and security interfaces. They hold no music, their files describe the
// system rather than hold data, and links there (/proc/self/root) lead to every folder there is.
bool IsOnKernelFileSystem(const QString& path);
