// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The window's hourglass: a command that runs long shows it, and the list's edits are refused
// while it shows.
class BusyPointer {
public:
    virtual ~BusyPointer() = default;
    virtual bool IsBusy() const = 0;
    virtual void SetBusyPointer(bool busy) = 0;
};
