// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Writes an executable shell script at `path` with `body` after the "#!/bin/sh" line.
void WriteScript(const QString& path, const QString& body);

// The installed tool `name` as PATH finds it now; fails the test when there is none.
QString InstalledTool(const QString& name);

// Puts `folder` first on PATH for the lifetime of the object; with Alone, PATH holds nothing else.
class PathPrepend {
public:
    enum Rest { Kept, Alone };
    explicit PathPrepend(const QString& folder, Rest rest = Kept);
    ~PathPrepend();
    PathPrepend(const PathPrepend&) = delete;
    PathPrepend& operator=(const PathPrepend&) = delete;

private:
    QByteArray oldPath_;
};

// A sox stand-in in `folder` that answers "-h" as the installed sox does and otherwise runs the
// shell commands `body`, in which "$sox" names the installed sox and "$target" the file the run
// writes (the argument before "gain").
void WriteFakeSox(const QString& folder, const QString& body);

// A sox stand-in in `folder` that converts as the installed sox does, except a run whose
// arguments hold `argument` (sox reads an MP3's samples from the decoder, so its arguments name
// the input's format, not the input): that one writes `pidFile` with its process number, leaves
// half a result and hangs until it is ended.
void WriteSoxThatHangsOn(const QString& folder, const QString& argument, const QString& pidFile);

// A sox stand-in in `folder` that answers "-h" like the real one, appends each argument
// vector to `logFile` (one argument a line, each run closed by a "--" line) and then runs
// the real sox with it.
void WriteLoggingSox(const QString& folder, const QString& logFile);

// The argument vectors logged by WriteLoggingSox, in run order.
QList<QStringList> LoggedRuns(const QString& logFile);
