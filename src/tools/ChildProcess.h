// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/ChildFence.h"

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <memory>

// One child process: a program and its arguments, started directly (never through a shell).
struct ChildCommand {
    QString program;
    QStringList arguments;
    // When set, the child's error stream is written to this file, which is created or emptied.
    QString errorFile = {};
    // The child reads the user's files and starts fenced in: it may create, write, rename or
    // remove files only beneath these folders (where one is a file: write that file), and no
    // file it writes grows past `largestFile` bytes (the limit is left out when it is
    // ChildFence::NoFileSizeLimit). The first of the folders is its home and temporary folder.
    QStringList writableFolders = {};
    qint64 largestFile = ChildFence::NoFileSizeLimit;
    // The user's files the child reads; besides them, it reads only the system's files, the
    // program it runs and its writable folders.
    QStringList inputs = {};
    // For sox: it reads and writes only raw samples and MP3, and may load no other format module.
    bool onlyMp3 = false;
};

// A command with what its start needs made beforehand: its fence and its environment. It may be
// made on any thread, so that the start itself, on the thread that waits for the child, is quick.
class PreparedChild {
public:
    explicit PreparedChild(ChildCommand command);

private:
    friend class ChildProcess;

    ChildCommand command_;
    QProcessEnvironment environment_;
    std::shared_ptr<const ChildFence> fence_;
};

// What a failed start returns, plus the error number.
inline constexpr int StartFailureBase = -2147221504;

// True for a result that says the child could not be started.
inline bool IsStartFailure(int result)
{
    return result >= StartFailureBase && result < StartFailureBase + 0x10000;
}

// Runs one child and says when it has ended. Its input and output are empty, or a pipe from
// another child, or (its output) read by the program; its error stream goes to the command's error file or is collected. The child is ended when this
// object goes, and when the program itself ends, however it ends.
class ChildProcess : public QObject {
    Q_OBJECT

public:
    explicit ChildProcess(QObject* parent = nullptr);
    ~ChildProcess() override;

    // Starts the child; on failure returns the start-failure result at once and never emits
    // Finished, else returns 0.
    int Start(const ChildCommand& command);
    int Start(const PreparedChild& child);
    // Before either starts: this child's output becomes `reader`'s input.
    void PipeOutputTo(ChildProcess& reader);
    // Before it starts: the child's output comes to the program, OutputReady says when.
    void KeepOutput();
    QByteArray Output();
    bool IsRunning() const;
    // Ends the child; Finished follows as for any other end.
    void End();
    // Waits, without handling window events, until the child has ended or `milliseconds`
    // have passed.
    void WaitForEnd(int milliseconds);
    // The exit code; -1 when the child crashed or was ended.
    int Result() const;
    QByteArray ErrorOutput();

signals:
    void Finished();
    void OutputReady();

private:
    QProcess process_;
    bool inputPiped_ = false;
    bool outputPiped_ = false;
    bool outputKept_ = false;
};
