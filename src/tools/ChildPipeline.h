// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tools/ChildProcess.h"

#include <QObject>

#include <optional>

// The children that convert one file: sox, and for an MP3 the decoder whose output is sox's
// input. Each starts in its own fence; Finished follows once every one has ended.
class ChildPipeline : public QObject {
    Q_OBJECT

public:
    explicit ChildPipeline(QObject* parent = nullptr);

    // Starts the decoder, when there is one, then sox; on failure ends what started and returns
    // the start-failure result at once, and never emits Finished; else returns 0.
    int Start(const PreparedChild& sox, const std::optional<PreparedChild>& decoder);
    // The same in two steps: the decoder may fill sox's input before sox starts.
    int StartDecoder(const PreparedChild& decoder);
    int StartSox(const PreparedChild& sox);
    // Ends every child; Finished follows as for any other end.
    void End();
    // Waits, without handling window events, until every child has ended or about
    // `milliseconds` have passed for each.
    void WaitForEnd(int milliseconds);
    ChildProcess& Sox() { return sox_; }
    // Nothing when sox reads the input itself.
    ChildProcess* Decoder() { return decoder_ ? &*decoder_ : nullptr; }

signals:
    void Finished();

private:
    void ChildEnded();

    ChildProcess sox_;
    std::optional<ChildProcess> decoder_;
    int running_ = 0;
    bool soxStarted_ = false;  // Finished waits for sox, whatever the decoder does before
};
