// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>

// This program's process number, as it appears in the names of its working files.
qint64 OwnProcessId();

// True when what a program with this number left behind is abandoned: it is not this program
// and no process with the number runs (one we may not signal counts as running), so that
// nothing a live program still uses is ever taken.
bool ProgramHasEnded(qint64 pid);

// A run of a program, known apart from every other even where a process number comes back (a
// later program, a reboot): the process number, when the process started and the boot it ran
// in.
struct RunIdentity {
    qint64 pid = 0;
    quint64 startTicks = 0;  // since the boot, in the kernel's clock ticks
    QByteArray bootId;       // hexadecimal, changes with every boot

    // "pid.start.boot", as it stands in the names of the files a run leaves.
    QString Text() const;
    // Nothing when `text` is not one.
    static std::optional<RunIdentity> FromText(const QString& text);
    bool operator==(const RunIdentity&) const = default;
};

// This program's run.
const RunIdentity& OwnRun();

// True when that run is over: another boot, or no process of that number started at that time.
bool RunHasEnded(const RunIdentity& run);
