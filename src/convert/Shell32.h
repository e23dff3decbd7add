#pragma once

#include "convert/BatchInterfaces.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// One child process: a program and its arguments, started directly (never through a shell).
struct ChildCommand {
    QString program;
    QStringList arguments;
    // When set, the child's error stream is written to this file, which is created or emptied.
    QString errorFile;
};

// What a failed start returns, plus the error number.
inline constexpr int StartFailureBase = -2147221504;

// Runs the child to its end while the window handles its events, counting on the main
// window's caption ("Please wait.. " and the cycle number); the caption reads "Progress Bar"
// afterwards. Returns the child's exit code; -1 when it crashed or was ended.
int RunAndWait(const ChildCommand& command, BatchProgress& mainBar);

// Runs the child to its end; after the first 50 cycles the caption counts behind `label`, and
// the value moves on from `startValue` without passing the end of the file's share of the bar.
// `bar` may be null: then nothing is drawn. `errorOutput`, when given, receives the child's
// error stream. Returns as RunAndWait does.
int RunAndWaitWithProgress(const ChildCommand& command, BatchProgress* bar, const QString& label, int startValue,
                           int fileCount, QByteArray* errorOutput = nullptr);

// The bar's value at a cycle whose (counter - 50) is a whole multiple of 150.
double ProgressValueAtCycle(int counter, int startValue, int fileCount);

// Ends the child that a runner is waiting for, if any; that runner then returns at once.
void EndRunningChild();

// True for a result that says the child could not be started.
inline bool IsStartFailure(int result)
{
    return result >= StartFailureBase && result < StartFailureBase + 0x10000;
}
