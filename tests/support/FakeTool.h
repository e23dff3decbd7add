#pragma once

#include <QString>

// Writes an executable shell script at `path` with `body` after the "#!/bin/sh" line.
void WriteScript(const QString& path, const QString& body);

// Puts `folder` first on PATH for the lifetime of the object.
class PathPrepend {
public:
    explicit PathPrepend(const QString& folder);
    ~PathPrepend();
    PathPrepend(const PathPrepend&) = delete;
    PathPrepend& operator=(const PathPrepend&) = delete;

private:
    QByteArray oldPath_;
};

// A line of shell for sox stand-ins that sets $target to the file the run writes (the argument
// before "gain").
extern const QString SoxTargetLine;

// A sox stand-in in `folder` that answers "-h" like the real one, appends each argument
// vector to `logFile` (one argument a line, each run closed by a "--" line) and then runs
// the real sox with it.
void WriteLoggingSox(const QString& folder, const QString& logFile);

// The argument vectors logged by WriteLoggingSox, in run order.
QList<QStringList> LoggedRuns(const QString& logFile);
